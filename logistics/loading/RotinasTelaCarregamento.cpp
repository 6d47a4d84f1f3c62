/*
 * Shared routines of the loading screens. The loading dataset is prepared with zero parameters and
 * reopened by code and company. GravaCarregamentoEmTransacao saves it: it posts the cached row,
 * rechecks a loading already stored, applies the row and runs the caller's work in one
 * transaction, then commits the cache and reopens. Deletion passes through
 * ConfereExclusaoCarregamento or the reason dialog, which reopens the dataset empty. The rest
 * builds the filter inputs of query screens and handles marked lists, whose 'X' marks live only in
 * the list's cache and are read back by CodigosMarcados.
 */
#include "logistics/loading/RotinasTelaCarregamento.h"

#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TControleTransacao.h"
#include "core/TFormExc.h"
#include "core/ValidarCampo.h"
#include "logistics/loading/MontagemCarregamento.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <algorithm>
#include <QApplication>

namespace kv {

void PreparaDataSetCarregamento(TQuery &car, TUpdateSQL &atualizacao, const QString &sql, const QStringList &colunas)
{
    car.SQL.SetText(sql);
    // Both parameters start at 0, so the dataset shows no real loading until ReabreCarregamento
    // sets a code and company.
    car.Params[0].SetAsInteger(0);
    car.Params[1].SetAsInteger(0);
    // With cached updates the posted row stays in memory. Nothing reaches table car until
    // ApplyUpdates, which GravaCarregamentoEmTransacao runs inside its transaction.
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
    // After a Post the state leaves dsInsert, but the update status stays usInserted until
    // CommitUpdates. A row whose save was rolled back therefore still counts as new.
    return car.State() == dsInsert || car.UpdateStatus() == usInserted;
}

int CarregamentoMostrado(const TDataSet &car)
{
    // An inactive dataset, or an empty one that is not inserting, shows no loading. An inserted
    // row answers whatever carcod it holds.
    if (!car.Active() || (car.IsEmpty() && car.State() != dsInsert))
        return 0;
    return car.FieldByName(QStringLiteral("carcod"))->AsInteger();
}

void ReabreCarregamento(TQuery &car, int carregamento, int empresa)
{
    // The dataset is closed first so the new parameter values take effect on Open.
    car.Close();
    car.Params[0].SetAsInteger(carregamento);
    car.Params[1].SetAsInteger(empresa);
    car.Open();
}

int GravaCarregamentoEmTransacao(TQuery &car, const void *dono,
                                 const std::function<void(int, int, bool)> &trabalho)
{
    // Read before Post, which changes the state. It decides whether the stored row is rechecked
    // and is passed on to trabalho.
    const bool inserindo = CarregamentoNovo(car);
    car.Post();
    // Read after Post, so an insert uses the code that any before-post handler assigned.
    const int carregamento = car.FieldByName(QStringLiteral("carcod"))->AsInteger();
    const int empresa = car.FieldByName(QStringLiteral("carempparcod"))->AsInteger();
    TControleTransacao::IniciarTransacao(dono);
    try {
        // The row is written whole: only over the loading as this screen
        // loaded it, never over one mapped, invoiced or excluded meanwhile.
        if (!inserindo) {
            const QString recusa = RecusaCarregamentoCarregado(
                carregamento, empresa, car.FieldByName(QStringLiteral("carsta"))->OldValue().toString());
            if (!recusa.isEmpty())
                throw Exception(recusa);
        }
        car.ApplyUpdates();
        trabalho(carregamento, empresa, inserindo);
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
    // The cache is committed only after the database commit. On a failure the row stays pending,
    // so CarregamentoNovo still reports an insert.
    car.CommitUpdates();
    // The dataset is reopened by the code and company read after Post, so it shows the row as
    // stored.
    ReabreCarregamento(car, carregamento, empresa);
    return carregamento;
}

void ConfereExclusaoCarregamento(TDataSet *car)
{
    // An editable loading returns silently. Otherwise the message and Abort stop the delete in
    // progress.
    if (CarregamentoEditavel(car->FieldByName(QStringLiteral("carcod"))->AsInteger(),
                             car->FieldByName(QStringLiteral("carempparcod"))->AsInteger()))
        return;
    Mensagem(QStringLiteral("Este carregamento não pode ser excluído porque já foi mapeado e/ou faturado!"), 8);
    Abort();
}

bool ExcluiCarregamentoComMotivo(QWidget *pai, TDataSource *fonte, const QString &origem)
{
    // The top-level widgets are scanned for a visible reason dialog, so a second one is not opened
    // while one is showing.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TFormExc *>(w) && w->isVisible()) {
            Mensagem(QStringLiteral("Apenas uma exclusão com motivo pode ser efetuada por vez!"), 4);
            return false;
        }
    TFormExc dialogo(pai);
    dialogo.Origem = origem;
    dialogo.Fonte = fonte;
    if (dialogo.ShowModal() != mrOk)
        return false;
    // Only a TQuery is reopened, with code and company 0 as on preparation.
    if (auto *car = dynamic_cast<TQuery *>(fonte->DataSet()))
        ReabreCarregamento(*car, 0, 0);
    return true;
}

void BuscaDocumentoNaColuna(TDataSet *lista, const QString &campo, const QString &titulo)
{
    BuscaNaColuna(lista, campo, titulo, QStringLiteral("Busca de Documentos"), QStringLiteral("Documento não encontrado."));
}

void BuscaNaColuna(TDataSet *lista, const QString &campo, const QString &titulo, const QString &tituloDialogo,
                   const QString &naoEncontrado)
{
    QString texto;
    // Cancelling the question leaves the list as it is.
    if (!PerguntaTexto(tituloDialogo, QStringLiteral("Informe (o/a) ") + titulo + QLatin1Char('.'), texto))
        return;
    // The typed text is uppercased and matched as a case-insensitive prefix of the field.
    if (!lista->Locate(campo, texto.toUpper(), loCaseInsensitive | loPartialKey))
        Mensagem(naoEncontrado, 8);
}

void DefineAjudaEmpresa()
{
    Application().SetHelpFile(
        RetornaValor(QStringLiteral("select confdirinst from conf where confempparcod = :0"), CodigoEmpresa).toString()
        + QStringLiteral("/kelvora/Kelvora.hlp"));
}

void DatasDoServidor(TDateTimePicker *de, TDateTimePicker *ate)
{
    // One server reading serves both pickers, so the period starts and ends at the same instant.
    const QDateTime agora = DataHoraServidor();
    de->SetDateTime(agora);
    ate->SetDateTime(agora);
}

void CampoCodigo(QWidget *pai, const char *nome, const QString &rotulo, int x, int y, TEdit *&codigo,
                 TBitBtn *&botao, TEdit *&descricao)
{
    auto *l = new TLabel(pai, rotulo);
    l->SetBounds(x, y + 3, 70, 16);
    // A caption wider than its room pushes the fields right, never under
    // itself; the description gives up the room, so the row keeps its end.
    const int recuo = std::max(0, l->sizeHint().width() - 70);
    codigo = new TEdit(pai);
    codigo->SetName(QStringLiteral("Edit") + QLatin1String(nome));
    codigo->SetBounds(x + 72 + recuo, y, 60, 22);
    botao = new TBitBtn(pai);
    botao->SetName(QStringLiteral("bb") + QLatin1String(nome));
    botao->SetBounds(x + 134 + recuo, y, 24, 22);
    descricao = new TEdit(pai);
    descricao->SetName(QStringLiteral("Edit") + QLatin1String(nome) + QStringLiteral("Des"));
    descricao->SetBounds(x + 160 + recuo, y, 220 - recuo, 22);
    descricao->SetReadOnly(true);
}

void CamposFaixaValor(QWidget *pai, int x, int y, TComboBox *&tipo, TEdit *&valor1, TLabel *&e, TEdit *&valor2)
{
    tipo = new TComboBox(pai);
    tipo->SetName(QStringLiteral("cbValor"));
    tipo->SetItems({QStringLiteral("Maior ou igual a :"), QStringLiteral("Inferior a   :"), QStringLiteral("Entre :")});
    tipo->SetItemIndex(0);
    tipo->SetBounds(x, y, 130, 22);
    valor1 = new TEdit(pai);
    valor1->SetName(QStringLiteral("EditValor1"));
    valor1->SetBounds(x + 136, y, 80, 22);
    e = new TLabel(pai, QStringLiteral("e"));
    e->SetBounds(x + 222, y + 3, 12, 16);
    valor2 = new TEdit(pai);
    valor2->SetName(QStringLiteral("EditValor2"));
    valor2->SetBounds(x + 236, y, 80, 22);
    // Each value edit gets a TCompCtrl that accepts numbers only.
    for (TEdit *v : {valor1, valor2})
        (new TCompCtrl(v))->AceitarNumeros();
    // "e" and the second value are shown only for the third item, "Entre :". The call just below
    // makes the initial state match item 0.
    auto mostra = [tipo, e, valor2](TObject *) {
        const bool entre = tipo->ItemIndex() == 2;
        e->setVisible(entre);
        valor2->setVisible(entre);
    };
    tipo->OnChange = mostra;
    mostra(nullptr);
}

bool FaixaValorLegivel(const TComboBox *tipo, TEdit *valor1, TEdit *valor2)
{
    try {
        // NumeroDoControle raises TExcecaoEdit for text that is not a number. The second value is
        // read only for "Entre :", so a hidden leftover value is ignored.
        kv::NumeroDoControle(valor1, QStringLiteral("Valor"));
        if (tipo->ItemIndex() == 2)
            kv::NumeroDoControle(valor2, QStringLiteral("Valor"));
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return false;
    }
    return true;
}

bool AlternaMarca(TDataSet *lista, const QString &campoMarca, const QString &vazia)
{
    if (!lista->Active() || lista->IsEmpty())
        return false;
    TField *marca = lista->FieldByName(campoMarca);
    // Any value other than 'X', including `vazia`, counts as unmarked and turns into 'X'.
    const bool marcar = marca->AsString() != QLatin1String("X");
    lista->Edit();
    marca->SetAsString(marcar ? QStringLiteral("X") : vazia);
    lista->Post();
    return marcar;
}

int MarcaTodas(TDataSet *lista, TColumn *titulo, const QString &campoMarca,
               const std::function<bool(const TDataSet &)> &podeMarca,
               const std::function<void(TDataSet &, bool)> &porLinha)
{
    // The title's caption holds the state of the whole column: anything but 'X' means this click
    // marks. The caption flips before the rows do, even on an inactive list.
    const bool marcar = titulo->Title()->Caption() != QLatin1String("X");
    titulo->Title()->SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    if (!lista->Active())
        return 0;
    TField *marca = lista->FieldByName(campoMarca);
    int marcadas = 0;
    // Controls are disabled so the grid does not redraw on every row. Every row is edited and
    // posted, and rows that podeMarca refuses are set to " " as well.
    lista->DisableControls();
    for (lista->First(); !lista->Eof(); lista->Next()) {
        // For example, marking three rows where podeMarca refuses the second writes X, " ", X and
        // returns 2.
        const bool marcada = marcar && (!podeMarca || podeMarca(*lista));
        lista->Edit();
        marca->SetAsString(marcada ? QStringLiteral("X") : QStringLiteral(" "));
        // porLinha runs between Edit and Post, so whatever it writes is posted together with the
        // mark.
        if (porLinha)
            porLinha(*lista, marcada);
        lista->Post();
        marcadas += marcada ? 1 : 0;
    }
    lista->First();
    lista->EnableControls();
    return marcadas;
}

void CliqueTituloLista(TDataSet *lista, TColumn *titulo, const QString &campoMarca)
{
    // A click on the mark column toggles all rows. Any other field that exists in an open list is
    // searched, using its column caption.
    if (titulo->FieldName() == campoMarca)
        MarcaTodas(lista, titulo, campoMarca);
    else if (lista->Active() && lista->FindField(titulo->FieldName()))
        BuscaDocumentoNaColuna(lista, titulo->FieldName(), titulo->Title()->Caption());
}

QList<int> CodigosMarcados(TDataSet *lista, const QString &campo)
{
    QList<int> codigos;
    if (!lista->Active() || lista->IsEmpty())
        return codigos;
    // A bookmark keeps the current row; it is restored only if it is still valid after the scan.
    const TBookmark onde = lista->GetBookmark();
    lista->DisableControls();
    for (lista->First(); !lista->Eof(); lista->Next())
        if (lista->FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X"))
            codigos << lista->FieldByName(campo)->AsInteger();
    if (lista->BookmarkValid(onde))
        lista->GotoBookmark(onde);
    lista->EnableControls();
    return codigos;
}

} // namespace kv
