#include "dfe/cte/app/TServicoCTeCancelamento.h"

#include "core/GanchosReceber.h"
#include "core/RotinasDominio.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "dfe/cte/app/TDMCTe.h"
#include "dfe/cte/ws/TCTeInutilizacao.h"
#include "dfe/cte/ws/TWebServices.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

#include <QVariantList>

namespace {

TField *campoCancelamento(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

} // namespace

void TServicoCTeCancelamento::Informar(const QString &Texto, int Tipo)
{
    if (aoInformar) {
        aoInformar(Texto, Tipo);
        return;
    }
    if (Tipo == 1)
        throw Exception(Texto);
}

void TServicoCTeCancelamento::ValidarNoSistema(int Codigo, int &Titulo, int &Empresa)
{
    if (RetornaValor(QStringLiteral("select ctesta from cte where ctecod =:0 "), Codigo).toString().trimmed()
        == QLatin1String("EX"))
        throw Exception(QStringLiteral("Esse CTe já foi cancelado"));
    const QVariantList titulo =
        RetornaValor(QStringLiteral("select cprcod,cprempparcod from cpr where cprctecod = :0"), Codigo).toList();
    Titulo = titulo.value(0).toInt();
    Empresa = titulo.value(1).toInt();
    if (Titulo > 0
        && ExisteRegistro(QStringLiteral("select doccod                        from doc                             "
                                         "where doccod in (                      select distinct cdedoccod            "
                                         "from cde                             where cdecprpgcprcod = :0            "
                                         "      and cdecprpgcprempparcod=:1  ) and docempparcod = :1                "
                                         "and docsta in ")
                              + StatusDocumentoBaixado(),
                          // One value per placeholder, the company twice.
                          QVariantList{Titulo, Empresa, Empresa}))
        throw Exception(QStringLiteral("Essa nota possui títulos que já foram baixados e/ou antecipados."));
}

void TServicoCTeCancelamento::Cancelar(cte::TRURoCTe &Componente, int Codigo, const QString &Justificativa)
{
    if (Codigo <= 0)
        throw Exception(QStringLiteral("Informe o CT-e"));
    if (Justificativa.trimmed().isEmpty())
        throw Exception(QStringLiteral("Informe a Justificativa de Cancelamento"));

    TDMCTe dm;
    dm.Abrir(Codigo);
    if (dm.QCTe.IsEmpty())
        throw Exception(QStringLiteral("Não foi possível encontrar o CT-e Código: %1").arg(Codigo));
    const bool numerado = dm.TemNumeracao();
    Informar(numerado ? QStringLiteral("Gerou Numeração") : QStringLiteral("NÃO Gerou Numeração"), 0);
    const bool enviado = dm.EnviadoReceita();
    Informar(enviado ? QStringLiteral("Enviada p/ Receita") : QStringLiteral("NÃO Enviada p/ Receita"), 0);
    DadosOperacao operacao;
    CarregaOperacao(campoCancelamento(dm.QCTe, "cteopnfcod")->AsInteger(), operacao);
    const bool contabil = operacao.status.trimmed() != QLatin1String("G")
                          && operacao.especie.trimmed() == QLatin1String("CT");
    Informar(contabil ? QStringLiteral("Contábil") : QStringLiteral("Gerencial"), 0);

    if (contabil && numerado)
        Informar(enviado ? QStringLiteral("Validando para cancelamento na receita")
                         : QStringLiteral("Validando para inutilização"),
                 0);
    Informar(QStringLiteral("Validando para cancelamento no sistema"), 0);
    int titulo = 0;
    int empresa = 0;
    ValidarNoSistema(Codigo, titulo, empresa);

    if (contabil && numerado) {
        if (enviado) {
            // Recorded in the system only: no event goes to the authority.
            Informar(QStringLiteral("Cancelando na receita"), 0);
        } else {
            Inutilizar(Componente, dm, Codigo, Justificativa);
            Informar(QStringLiteral("Inutilizando na receita"), 0);
        }
    }

    TControleTransacao::IniciarTransacao(this);
    try {
        // Decided on the locked row: a second workstation cancelling the same
        // CT-e waits here and then finds it cancelled, and a write-off of the
        // title's documents meanwhile is seen by the check below.
        RetornaValor(QStringLiteral("select ctecod from cte where ctecod = :0 for update"), Codigo);
        ValidarNoSistema(Codigo, titulo, empresa);
        dm.Abrir(Codigo);
        dm.QCTe.Edit();
        campoCancelamento(dm.QCTe, "ctesta")->SetAsString(QStringLiteral("EX"));
        dm.QCTe.Post();
        dm.QCTe.ApplyUpdates();
        Informar(QStringLiteral("Cancelando no Sistema"), 0);
        Informar(QStringLiteral("CPR: ") + QString::number(titulo), 0);
        if (titulo > 0) {
            kv::CancelaTitulo(titulo, empresa);
            Informar(QStringLiteral("Cancelando Contas"), 0);
        }
        TControleTransacao::ConfirmarTransacao(this);
        dm.QCTe.CommitUpdates();
        Informar(QStringLiteral("Finalizando"), 0);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        if (dm.QCTe.Active())
            dm.QCTe.CancelUpdates();
        throw;
    }
}

void TServicoCTeCancelamento::Inutilizar(cte::TRURoCTe &Componente, TDMCTe &DM, int Codigo,
                                          const QString &Justificativa)
{
    auto *servicos = dynamic_cast<cte::TWebServices *>(Componente.WebServices());
    if (!servicos)
        throw Exception(QStringLiteral("O serviço de inutilização não está disponível"));
    cte::TCTeInutilizacao &inut = servicos->Inutilizacao();
    inut.CNPJ = RetornaValor(QStringLiteral("select parcnpjcpf from par join cte on cteempparcod = parcod where "
                                            "ctecod =:0 "),
                             Codigo)
                    .toString();
    inut.SetJustificativa(Justificativa);
    inut.Ano = DataHoraServidor().date().year();
    inut.Modelo = StrToInt(campoCancelamento(DM.QCTe, "ctemodelo")->AsString().trimmed());
    inut.Serie = StrToInt(campoCancelamento(DM.QCTe, "cteserie")->AsString().trimmed());
    inut.NumeroInicial = campoCancelamento(DM.QCTe, "ctenum")->AsInteger();
    inut.NumeroFinal = inut.NumeroInicial;
    inut.Executar();
    if (inut.cStat != 102)
        throw Exception(inut.Msg().isEmpty() ? inut.xMotivo : inut.Msg());
    TQuery &xml = DM.QCTeXML;
    if (xml.IsEmpty())
        xml.Append();
    else
        xml.Edit();
    campoCancelamento(xml, "ctexml_infinut_nprot")->SetAsString(inut.Protocolo);
    campoCancelamento(xml, "ctexml_infinut_dhrecbto")->SetAsString(inut.dhRecbto.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    campoCancelamento(xml, "ctexml_infinut_msg")->SetAsString(inut.xMotivo);
    xml.Post();
    xml.ApplyUpdates();
    xml.CommitUpdates();
}
