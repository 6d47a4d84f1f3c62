/*
 * Cancels a service invoice for the deletion dialog. ValidaCancelamentoNotaServico opens a
 * transaction and reads the invoice's status, company and operation with a row lock. It runs
 * ConfereCancelamento (status, effected receivables, and the NF-e protocol and time limit through
 * ConfereNFe and Recebimento), then Cancela's writes, and commits. Any exception rolls all of this
 * back and is rethrown. Refusals reach the user as an Exception carrying the reason; success shows
 * a confirmation.
 */
#include "invoicing/services/CancelamentoNotaServico.h"

#include "invoicing/cancellation/RotinasNotaFiscal.h"

#include "core/GanchosReceber.h"
#include "core/Mensagem.h"
#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TFormExc.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QVariantList>

#include <exception>

namespace {

// The owner of the cancellation's transaction.
const int kCancelamento = 0;

// The stored receipt time: typed with the date format when it holds "/",
// otherwise the server's reading of the text.
QDateTime Recebimento(const QString &texto)
{
    // A text containing "/" is parsed day-first, first with a time and then as a date alone; a
    // text with a time matches the first format, and one with only a day matches the second.
    if (texto.contains(QLatin1Char('/'))) {
        for (const QString &formato : {QStringLiteral("dd/MM/yyyy HH:mm:ss"), QStringLiteral("dd/MM/yyyy")}) {
            const QDateTime d = QDateTime::fromString(texto.trimmed(), formato);
            if (d.isValid())
                return d;
        }
        // When neither format fits, an error is raised instead of passing the text to the server.
        throw Exception(QStringLiteral("'") + texto + QStringLiteral("' is not a valid date and time"));
    }
    // Bound, not spliced: the text comes from the authority's answer.
    return RetornaValor(QStringLiteral("select cast(:0 as timestamp)"), texto).toDateTime();
}

void ConfereNFe(int servico)
{
    // The five columns are read as texto(0) to texto(4). A missing nfeserv row gives an empty
    // list, which reads as empty texts.
    const QVariantList nfe =
        RetornaValor(QStringLiteral("select nfeserv_infprot_nprot,       nfeserv_infCanc_nprot,       "
                                    "nfeserv_infinut_nprot,       nfeserv_infdeneg_nprot,        "
                                    "nfeserv_infprot_dhrecbto from nfeserv where nfeservservcod = :0 "),
                     servico)
            .toList();
    const auto texto = [&nfe](int i) { return nfe.value(i).toString().trimmed(); };
    // A non-empty infinut or infdeneg protocol ends the checks here, and the cancellation goes on.
    if (!texto(2).isEmpty() || !texto(3).isEmpty())
        return;
    // Without the first protocol the invoice counts as not sent and can't be cancelled; a missing
    // nfeserv row lands here too.
    if (texto(0).isEmpty())
        throw Exception(QStringLiteral("Essa nota não foi enviada para a receita. \r\nPara cancelar essa nota é "
                                       "necessário primeiramente enviá-la para receita."));
    const QDateTime enviada = Recebimento(texto(4));
    int limite = 0;
    double horas = 0;
    // DentroPrazoCancelamento fills limite and horas through its reference parameters; they are
    // used only for the message when it returns false.
    if (DentroPrazoCancelamento(limite, horas, enviada))
        return;
    // Both numbers are shown with no decimals and with thousands grouping.
    const auto inteiro = [](double v) { return kv::Decimal::fromDouble(v, 0).format(u"#,##0"); };
    throw Exception(QStringLiteral("Essa nota não pode ser cancelada pois ultrapassou o limite de tempo para "
                                   "cancelamento após o envio.\r\nDt. Envio: ") +
                    enviada.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral("\r\nDiferença:") +
                    inteiro(horas) + QStringLiteral(" hora(s).\r\nLimite   : ") + inteiro(limite) +
                    QStringLiteral(" hora(s)."));
}

// The checks of the operation, status, effected receivables and NF-e on
// the status read under the lock of the service invoice's row: another
// workstation invoicing or cancelling it meanwhile is waited for, and the
// checks of what it made of it run.
void ConfereCancelamento(int servico, const QString &status, int empresa, int operacaoNota)
{
    // An invoice that is already cancelled is refused before any lookup.
    if (status == QLatin1String("EX"))
        throw Exception(QStringLiteral("Esta nota já está cancelada"));
    DadosOperacao operacao;
    CarregaOperacao(operacaoNota, operacao);
    // The remaining checks are skipped when the operation's status is G or the invoice is still
    // AA, SA or NA. For example, an FT invoice under an operation that is not G goes through them.
    if (operacao.status != QLatin1String("G") && status != QLatin1String("AA") && status != QLatin1String("SA") &&
        status != QLatin1String("NA")) {
        // A user with the special cancel privilege skips only the receivables check; the NF-e
        // check still applies.
        if (!ModeloPrivAcaoUsuario::PermiteCancelarNF() &&
            RetornaValor(QStringLiteral("select count(*) from cpr join cprpg on cprpgcprcod = cprcod and "
                                        "cprpgcprempparcod = cprempparcod where cprservcod = :0 and cprpgsta = 'E' "
                                        "and cprempparcod = :1"),
                         QVariantList{servico, empresa})
                    .toInt() > 0)
            throw Exception(QStringLiteral("Essa nota já possui Títulos que foram efetivados.\r\nNão é possível "
                                           "realizar o cancelamento."));
        ConfereNFe(servico);
    }
}

// The writes of the cancellation, in the transaction that locked the row:
// a failure on the way leaves nothing cancelled.
void Cancela(int servico, int empresa, const QString &status)
{
    // Every failure inside is rethrown as an Exception with the cancellation prefix; the caller's
    // handler then rolls back.
    try {
        ExecutaSQL(QStringLiteral("update serv set servsta =:0                         ,servacao =:1                "
                                  "         ,servalthorario   = :2                ,servaltusuparcod = :3  where "
                                  "servcod           = :4                and servempparcod = :5          "),
                   QVariantList{QStringLiteral("EX"), QStringLiteral("UPDATE - EXCLUSAO DE SERVICO "),
                                DataHoraServidor(), CodigoUsuario, servico, empresa});
        // Goods invoices that pointed at this service invoice are released, whatever its status.
        ExecutaSQL(QStringLiteral("update nf set nfservcod = null where nfservcod =:0"), servico);
        // Only an invoiced (FT) service invoice has its receivable cancelled and its customer's
        // last invoice set.
        if (status == QLatin1String("FT")) {
            const QVariant titulo =
                RetornaValor(QStringLiteral("select cprcod from cpr where cprservcod = :0 and cprempparcod = :1"),
                             QVariantList{servico, empresa});
            // A null or zero title code means no receivable is found and none is cancelled.
            if (!titulo.isNull() && titulo.toInt() != 0)
                kv::CancelaTitulo(titulo.toInt(), empresa);
            const QVariantList nota =
                RetornaValor(QStringLiteral("select servnfnum,servnfserie,servcliparcod from serv where servcod = :0 "),
                             servico)
                    .toList();
            // The customer's last invoice becomes this invoice's number and series only when the
            // number is non-zero; otherwise the customer is left unchanged.
            if (nota.value(0).toInt() != 0)
                ExecutaSQL(QStringLiteral("update cli set cliultnfnum = :0,cliultnfserie=:1 where cliparcod=:2 "),
                           QVariantList{nota.value(0), nota.value(1), nota.value(2)});
        }
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("Erro ao cancelar Nota Fiscal: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

void ValidaCancelamentoNotaServico(int servico)
{
    // The transaction starts before the locking select, so the lock lasts until commit or
    // rollback.
    TControleTransacao::IniciarTransacao(&kCancelamento);
    try {
        QVariantList linha;
        try {
            // "for update" locks the row: a second workstation cancelling the same invoice waits
            // here and then reads the status this one left.
            linha = RetornaValor(QStringLiteral("select servsta, servempparcod, servopnfcod from serv where servcod = "
                                                ":0 for update"),
                                 servico)
                        .toList();
        } catch (const std::exception &e) {
            throw Exception(QStringLiteral("Erro ao cancelar Nota Fiscal: ") + QString::fromUtf8(e.what()));
        }
        const QString status = linha.value(0).toString().trimmed();
        const int empresa = linha.value(1).toInt();
        ConfereCancelamento(servico, status, empresa, linha.value(2).toInt());
        Cancela(servico, empresa, status);
        TControleTransacao::ConfirmarTransacao(&kCancelamento);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&kCancelamento);
        throw;
    }
    // The confirmation is shown only after the commit.
    Mensagem(QStringLiteral("Nota Fiscal cancelada.\n"), 8);
}

namespace kv {

void RegistraExclusaoNotaServico()
{
    // Registers the routine for the origin "formpvserv"; the code the dialog passes is taken as
    // the service invoice's code.
    RegistraExclusao(QStringLiteral("formpvserv"),
                     RotinaExclusao{[](const TExclusao &d) { ValidaCancelamentoNotaServico(d.Codigo); }, {}});
}

} // namespace kv
