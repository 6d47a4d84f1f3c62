#include "logistics/loading/RotinasTelaCarregamento.h"

#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasDominio.h"
#include "core/TControleTransacao.h"
#include "core/TFormExc.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registers/RotinasCadastros.h"

#include <QApplication>

namespace kv {

void PreparaDataSetCarregamento(TQuery &car, TUpdateSQL &atualizacao, const QString &sql, const QStringList &colunas)
{
    car.SQL.SetText(sql);
    car.Params[0].SetAsInteger(0);
    car.Params[1].SetAsInteger(0);
    car.SetCachedUpdates(true);
    DefineAtualizacao(atualizacao, QStringLiteral("car"), colunas,
                      {QStringLiteral("carcod"), QStringLiteral("carempparcod")});
    car.SetUpdateObject(&atualizacao);
}

bool EditandoCarregamento(const TDataSet &car)
{
    return car.State() == dsEdit || car.State() == dsInsert;
}

bool CarregamentoNovo(const TDataSet &car)
{
    return car.State() == dsInsert || car.UpdateStatus() == usInserted;
}

int CarregamentoMostrado(const TDataSet &car)
{
    if (!car.Active() || (car.IsEmpty() && car.State() != dsInsert))
        return 0;
    return car.FieldByName(QStringLiteral("carcod"))->AsInteger();
}

void ReabreCarregamento(TQuery &car, int carregamento, int empresa)
{
    car.Close();
    car.Params[0].SetAsInteger(carregamento);
    car.Params[1].SetAsInteger(empresa);
    car.Open();
}

int GravaCarregamentoEmTransacao(TQuery &car, const void *dono,
                                 const std::function<void(int, int, bool)> &trabalho)
{
    const bool inserindo = CarregamentoNovo(car);
    car.Post();
    const int carregamento = car.FieldByName(QStringLiteral("carcod"))->AsInteger();
    const int empresa = car.FieldByName(QStringLiteral("carempparcod"))->AsInteger();
    TControleTransacao::IniciarTransacao(dono);
    try {
        car.ApplyUpdates();
        trabalho(carregamento, empresa, inserindo);
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    car.CommitUpdates();
    ReabreCarregamento(car, carregamento, empresa);
    return carregamento;
}

void RetomaEdicaoCarregamento(TQuery &car)
{
    if (car.Active() && car.State() == dsBrowse && car.UpdatesPending())
        car.Edit();
}

void ConfereExclusaoCarregamento(TDataSet *car)
{
    if (CarregamentoEditavel(car->FieldByName(QStringLiteral("carcod"))->AsInteger(),
                             car->FieldByName(QStringLiteral("carempparcod"))->AsInteger()))
        return;
    Mensagem(QStringLiteral("Este carregamento não pode ser excluído porque já foi mapeado e/ou faturado!"), 8);
    Abort();
}

bool ExcluiCarregamentoComMotivo(QWidget *pai, TDataSource *fonte)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TFormExc *>(w) && w->isVisible()) {
            Mensagem(QStringLiteral("Apenas uma exclusão com motivo pode ser efetuada por vez!"), 4);
            return false;
        }
    TFormExc dialogo(pai);
    dialogo.Origem = QStringLiteral("formcar");
    dialogo.Fonte = fonte;
    if (dialogo.ShowModal() != mrOk)
        return false;
    if (auto *car = dynamic_cast<TQuery *>(fonte->DataSet()))
        ReabreCarregamento(*car, 0, 0);
    return true;
}

void BuscaDocumentoNaColuna(TDataSet *lista, const QString &campo, const QString &titulo)
{
    QString texto;
    if (!PerguntaTexto(QStringLiteral("Busca de Documentos"), QStringLiteral("Informe (o/a) ") + titulo + QLatin1Char('.'),
                       texto))
        return;
    if (!lista->Locate(campo, texto.toUpper(), loCaseInsensitive | loPartialKey))
        Mensagem(QStringLiteral("Documento não encontrado."), 8);
}

} // namespace kv
