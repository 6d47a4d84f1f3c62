/*
 * Cancels one CT-e in two transactions, each opened under the row lock of
 * regrascte::TravarParaAcao. The first deals with the tax authority, and only for a numbered CT-e
 * of an accountable operation. An authorised one gets a cancellation event, and an unauthorised
 * one has its number voided. The protocol is written to ctexml and committed. The second
 * transaction checks the title again, marks the CT-e 'EX' and cancels its receivable title.
 * Progress lines go through Informar, and every refusal raises. Because the first step is
 * committed, a failure in the second leaves the authority's record stored, and a retry skips the
 * authority.
 */
#include "dfe/cte/app/TServicoCTeCancelamento.h"

#include "core/GanchosReceber.h"
#include "core/RotinasDominio.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "dfe/cte/app/RegrasCTe.h"
#include "dfe/cte/app/TDMCTe.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TRURoCTe.h"
#include "dfe/cte/messages/TEventoCTe.h"
#include "dfe/cte/ws/TCTeEnvEvento.h"
#include "dfe/cte/ws/TCTeInutilizacao.h"
#include "dfe/cte/ws/TWebServices.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

#include <QVariantList>

namespace {

// Looks up a column of the dataset by its ASCII name.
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
    // The status is trimmed before comparing, so a padded 'EX' still counts as cancelled.
    if (RetornaValor(QStringLiteral("select ctesta from cte where ctecod =:0 "), Codigo).toString().trimmed()
        == QLatin1String("EX"))
        throw Exception(QStringLiteral("Esse CTe já foi cancelado"));
    // With no cpr row the list is empty, and value() gives 0 for title and company, so both checks
    // below are skipped.
    const QVariantList titulo =
        RetornaValor(QStringLiteral("select cprcod,cprempparcod from cpr where cprctecod = :0"), Codigo).toList();
    Titulo = titulo.value(0).toInt();
    Empresa = titulo.value(1).toInt();
    // The title's documents are read under their row locks, lower codes
    // first as the write-offs and the title's cancellation lock them: a
    // write-off on another workstation is waited for and then seen.
    if (Titulo > 0)
        AbreConsulta(QStringLiteral("select doccod from doc where docempparcod = :0 and doccod in (select distinct "
                                    "cdedoccod from cde where cdecprpgcprcod = :1 and cdecprpgcprempparcod = :2) "
                                    "order by doccod for update"),
                     QVariantList{Empresa, Titulo, Empresa});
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

// Only the first steps read the CT-e without a lock, and they only decide what is reported. The
// work is decided again after TravarParaAcao.
void TServicoCTeCancelamento::Cancelar(cte::TRURoCTe &Componente, int Codigo, const QString &Justificativa)
{
    if (Codigo <= 0)
        throw Exception(QStringLiteral("Informe o CT-e"));
    if (Justificativa.trimmed().isEmpty())
        throw Exception(QStringLiteral("Informe a Justificativa de Cancelamento"));

    // A local data module holds this CT-e's rows for every step that follows.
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
    // Accountable means an operation whose status is not "G" and whose species is "CT". For
    // example, status "G" gives "Gerencial", and the authority is never contacted.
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

    // The authority first, decided on the locked row: a second workstation
    // waits here and then finds the CT-e cancelled. What the authority
    // registers is kept at once, before the system's cancellation, so that
    // a failure after it is retried without asking the authority again.
    TControleTransacao::IniciarTransacao(this);
    try {
        regrascte::TravarParaAcao(Codigo, regrascte::AcaoCTe::Cancelar);
        ValidarNoSistema(Codigo, titulo, empresa);
        // Reopened under the lock, so the numbering and sending seen by the branch below are
        // current, not the values reported above.
        dm.Abrir(Codigo);
        if (contabil && dm.TemNumeracao()) {
            if (dm.EnviadoReceita()) {
                // A cancellation event already stored from an earlier attempt is not sent again.
                // The same holds for a voiding below.
                if (!dm.CancelamentoRegistrado())
                    CancelarNaReceita(Componente, dm, Codigo, Justificativa);
                Informar(QStringLiteral("Cancelando na receita"), 0);
            } else {
                if (!dm.Inutilizado())
                    Inutilizar(Componente, dm, Codigo, Justificativa);
                Informar(QStringLiteral("Inutilizando na receita"), 0);
            }
        }
        // This commit keeps the protocol written by CancelarNaReceita or Inutilizar even if the
        // second transaction fails.
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }

    TControleTransacao::IniciarTransacao(this);
    try {
        // Decided on the locked row again: a write-off of the title's
        // documents meanwhile is seen by the check below.
        regrascte::TravarParaAcao(Codigo, regrascte::AcaoCTe::Cancelar);
        // Checked a second time because another workstation may have cancelled the CT-e or settled
        // a title document between the two transactions.
        ValidarNoSistema(Codigo, titulo, empresa);
        // The change is stamped with the logged user and the data module's clock.
        ExecutaSQL(QStringLiteral("update cte set ctesta = 'EX', ctealtusuparcod = :0, ctealthorario = :1 where "
                                  "ctecod = :2"),
                   QVariantList{CodigoUsuario, dm.Relogio(), Codigo});
        Informar(QStringLiteral("Cancelando no Sistema"), 0);
        Informar(QStringLiteral("CPR: ") + QString::number(titulo), 0);
        // A CT-e without a title (code 0) is only marked cancelled.
        if (titulo > 0) {
            kv::CancelaTitulo(titulo, empresa);
            Informar(QStringLiteral("Cancelando Contas"), 0);
        }
        TControleTransacao::ConfirmarTransacao(this);
        // Reported only after the commit has succeeded.
        Informar(QStringLiteral("Finalizando"), 0);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}

void TServicoCTeCancelamento::CancelarNaReceita(cte::TRURoCTe &Componente, TDMCTe &DM, int Codigo,
                                                const QString &Justificativa)
{
    // Every refusal of this method carries the reason and the warning that the CT-e is still
    // authorised, since nothing in the system was changed.
    const auto recusa = [](const QString &motivo) {
        return Exception(QStringLiteral("O cancelamento não foi registrado na SEFAZ: ") + motivo
                         + QStringLiteral("\nO CT-e continua autorizado: cancele-o na SEFAZ antes de cancelá-lo no "
                                          "sistema."));
    };
    // Events are sent only through the concrete cte::TWebServices. Any other implementation is
    // refused.
    auto *servicos = dynamic_cast<cte::TWebServices *>(Componente.WebServices());
    if (!servicos)
        throw recusa(QStringLiteral("o serviço de eventos não está disponível"));
    const TQuery &xml = DM.QCTeXML;
    const QString chave = SoDigitos(campoCancelamento(xml, "ctexmlchave")->AsString());
    // The key is taken as digits only and must have the 44 digits of an access key.
    if (chave.size() != 44)
        throw recusa(QStringLiteral("o CT-e não tem chave de acesso"));
    const QString protocolo = campoCancelamento(xml, "ctexml_infprot_nprot")->AsString().trimmed();
    const QDateTime agora = DataHoraServidor();
    const QDateTime autorizado = QDateTime::fromString(
        campoCancelamento(xml, "ctexml_infprot_dhrecbto")->AsString().trimmed(), QStringLiteral("dd/MM/yyyy hh:mm"));
    // The authorisation moment is read as "dd/MM/yyyy hh:mm". An empty or unparsable value skips
    // the deadline check. Example: authorised on day 1 at 10:00, 168 hours end on day 8 at 10:00,
    // and any server time after that is refused.
    if (autorizado.isValid() && autorizado.addSecs(PrazoCancelamentoHoras * 3600) < agora)
        throw recusa(QStringLiteral("o prazo de %1 horas após a autorização (%2) terminou")
                         .arg(PrazoCancelamentoHoras)
                         .arg(autorizado.toString(QStringLiteral("dd/MM/yyyy hh:mm"))));

    cte::TEventoCTe &documento = Componente.EventoCTe();
    // Cleared so that the batch carries only this event, whose item is then read for the answer.
    documento.Evento.Clear();
    cte::TInfEventoCollectionItem &item = *documento.Evento.New();
    cte::TInfEvento &evento = item.InfEvento;
    evento.tpAmb = Componente.GetConfiguracoes()->WebServices()->Ambiente;
    evento.CNPJ = SoDigitos(RetornaValor(QStringLiteral("select parcnpjcpf from par join cte on cteempparcod = parcod "
                                                        "where ctecod =:0 "),
                                         Codigo)
                                .toString());
    evento.chCTe = chave;
    evento.dhEvento = agora;
    evento.tpEvento = teCancelamento;
    // Always sequence 1, as a CT-e is cancelled only once.
    evento.nSeqEvento = 1;
    evento.detEvento.nProt = protocolo;
    evento.detEvento.xJust = Justificativa.trimmed();

    cte::TCTeEnvEvento &envio = servicos->EnvEvento();
    // The CT-e's code serves as the batch id.
    envio.idLote = Codigo;
    bool registrado = false;
    // A transmission exception becomes a refusal. A kv::BaseException gives its own message, and
    // any other exception gives what().
    try {
        registrado = envio.Executar();
    } catch (const std::exception &e) {
        const auto *k = dynamic_cast<const kv::BaseException *>(&e);
        throw recusa(k ? k->message() : QString::fromUtf8(e.what()));
    }
    const cte::TRetInfEvento &resposta = item.RetInfEvento;
    // Only an entry of this CT-e's key registered by the authority counts.
    if (!registrado || resposta.cStat < 134 || resposta.cStat > 136 || SoDigitos(resposta.chCTe) != chave)
        throw recusa(QStringLiteral("%1 - %2")
                         .arg(resposta.cStat > 0 ? resposta.cStat : envio.cStat)
                         .arg(resposta.cStat > 0 ? resposta.xMotivo : envio.xMotivo));
    // Written inside the caller's first transaction, so it is committed together with the locked
    // decision.
    ExecutaSQL(QStringLiteral("update ctexml set ctexml_infcanc_nprot = :0, ctexml_infcanc_dhrecbto = :1, "
                              "ctexml_infcanc_msg = :2 where ctexmlctecod = :3"),
               QVariantList{resposta.nProt, resposta.dhRegEvento.toString(QStringLiteral("dd/MM/yyyy hh:mm")),
                            resposta.xMotivo, Codigo});
}

void TServicoCTeCancelamento::Inutilizar(cte::TRURoCTe &Componente, TDMCTe &DM, int Codigo,
                                          const QString &Justificativa)
{
    auto *servicos = dynamic_cast<cte::TWebServices *>(Componente.WebServices());
    if (!servicos)
        throw Exception(QStringLiteral("O serviço de inutilização não está disponível"));
    cte::TCTeInutilizacao &inut = servicos->Inutilizacao();
    // The company's document is sent as stored, not reduced to digits as in the event.
    inut.CNPJ = RetornaValor(QStringLiteral("select parcnpjcpf from par join cte on cteempparcod = parcod where "
                                            "ctecod =:0 "),
                             Codigo)
                    .toString();
    inut.SetJustificativa(Justificativa);
    // The year comes from the server's clock, not from the CT-e's issue date.
    inut.Ano = DataHoraServidor().date().year();
    inut.Modelo = StrToInt(campoCancelamento(DM.QCTe, "ctemodelo")->AsString().trimmed());
    inut.Serie = StrToInt(campoCancelamento(DM.QCTe, "cteserie")->AsString().trimmed());
    inut.NumeroInicial = campoCancelamento(DM.QCTe, "ctenum")->AsInteger();
    // Voids a range of exactly one number, the CT-e's own.
    inut.NumeroFinal = inut.NumeroInicial;
    inut.Executar();
    // Only status 102 counts as voided. Otherwise the component's message is raised, or the
    // authority's reason when that message is empty.
    if (inut.cStat != 102)
        throw Exception(inut.Msg().isEmpty() ? inut.xMotivo : inut.Msg());
    // The voiding protocol is stored so that a retry finds Inutilizado() true and does not ask the
    // authority again.
    ExecutaSQL(QStringLiteral("update ctexml set ctexml_infinut_nprot = :0, ctexml_infinut_dhrecbto = :1, "
                              "ctexml_infinut_msg = :2 where ctexmlctecod = :3"),
               QVariantList{inut.Protocolo, inut.dhRecbto.toString(QStringLiteral("dd/MM/yyyy hh:mm")), inut.xMotivo,
                            Codigo});
}
