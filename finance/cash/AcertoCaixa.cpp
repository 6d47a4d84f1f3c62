/*
 * Settles one cash register with another. RecusaAcerto checks the preconditions in a fixed order,
 * reading the transfer movement type, the company's transfer accounts and each register's last
 * closing. AcertaCaixa repeats that check and then, in one transaction, locks both registers in
 * ascending code order. It rereads each group's amount with valorAtual and refuses if any differs
 * from the summary's. Only then does it walk the groups, rewriting their documents or posting
 * paired transfer movements.
 */
#include "finance/cash/AcertoCaixa.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TDataModuleBase.h"
#include "core/ValidaCaixa.h"
#include "finance/cash/FechamentoCaixa.h"
#include "finance/cash/TDMCxmv.h"
#include "finance/cash/TransferenciaCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

#include <QVariantList>

namespace {

// The movement type whose acronym is 'TR'; a value of 0 or less makes RecusaAcerto refuse.
int tipoTransferencia()
{
    return RetornaValor(QStringLiteral("select tcxmvcod from tcxmv where tcxmvsigla = 'TR'")).toInt();
}

// The current company's credit transfer account; CodigoEmpresa is read at the time of the call, so
// it must already hold the company.
int contaCredito()
{
    return RetornaValor(QStringLiteral("select confcontacredtransfcx from conf where confempparcod=:0"), CodigoEmpresa)
        .toInt();
}

// The debit counterpart of contaCredito, from the same conf row.
int contaDebito()
{
    return RetornaValor(QStringLiteral("select confcontadebtransfcx from conf where confempparcod=:0"), CodigoEmpresa)
        .toInt();
}

kv::Decimal decimal(const QVariant &v)
{
    kv::Decimal d;
    kv::Decimal::fromVariant(v, &d);
    return d;
}

// The group's amount as the summary computes it, read now.
kv::Decimal valorAtual(const kv::Acerto &a, const kv::GrupoAcerto &g)
{
    // For "CX" it asks for the balance before data plus one day, that is the balance at the end of
    // data: for data 10 March it passes 11 March. Any other kind sums the open ('LA') documents of
    // the group's collection type held by the origin and posted up to data. Both are rounded to 2
    // places, like the summary.
    if (g.tipo == QLatin1String("CX"))
        return decimal(RetornaValor(QStringLiteral("select f_arredonda(coalesce(fretsaldovlsaldo, 0), 2) from "
                                                   "f_retornar_saldo_anterior(cast(:0 as date)) where fretsaldocxcod = :1"),
                                    QVariantList{a.data.addDays(1), a.origem}));
    return decimal(RetornaValor(QStringLiteral("select f_arredonda(sum(coalesce(docv, 0)), 2) from doc where docsta = "
                                               "'LA' and docdonocxcod = :0 and doctccod = :1 and cast(docdlan as date) "
                                               "<= cast(:2 as date)"),
                                QVariantList{a.origem, g.cobranca, a.data}));
}

// The documents of the group the summary counted.
const char *const kDocumentosDoGrupo =
    " where doctccod = :0 and docdonocxcod = :1 and docsta = 'LA' and cast(docdlan as date) <= cast(:2 as date)";

} // namespace

namespace kv {

QString RecusaAcerto(const Acerto &acerto)
{
    // The cheap checks on the struct come first; the later ones each query the database.
    if (acerto.destino <= 0)
        return QStringLiteral("Selecione o caixa para transferência.");
    if (acerto.destino == acerto.origem)
        return QStringLiteral("Os caixas devem ser diferentes.");
    if (tipoTransferencia() <= 0)
        return QStringLiteral("Não foi possível encontrar um Tipo de Movimentação de Crédito para transferência.");
    if (contaCredito() <= 0)
        return QStringLiteral("Não foi possível encontrar um Conta de Crédito para transferência. Informar no conf.");
    if (contaDebito() <= 0)
        return QStringLiteral("Não foi possível encontrar um Conta de Débito para transferência. Informar no conf.");
    // The movements count on the reconciliation day: both registers must
    // be open on it.
    if (acerto.conciliacao <= UltimoFechamentoCaixa(acerto.origem))
        return kv::MensagemEnvioFechado();
    // The destination is checked against the same reconciliation day as the origin, because both
    // halves of the transfer carry that date.
    if (acerto.conciliacao <= UltimoFechamentoCaixa(acerto.destino))
        return kv::MensagemDestinoFechado();
    return QString();
}

int TipoCobrancaFalta()
{
    // Has no order by, so with several confconta rows any one may be read; a null reads as 0
    // through toInt.
    return RetornaValor(QStringLiteral("select confconta_tc_falta from confconta limit 1")).toInt();
}

QString AvisoValeFalta(int cobranca, int caixa, const Decimal &valor)
{
    // Takes the employee of one document of the type on the register (limit 1 with no order, so
    // any of them when several match).
    const QString funcionario =
        RetornaValor(QStringLiteral("select parfan from par where parcod = (select docfunparcod from doc where "
                                    "doctccod = :0 and docdonocxcod = :1 limit 1)"),
                     QVariantList{cobranca, caixa})
            .toString();
    return QStringLiteral("Sera lançado um vale para o funcionário \r\n") + funcionario
           + QStringLiteral(" no valor de R$") + valor.format(u"#,##0.00");
}

void AcertaCaixa(const void *dono, const Acerto &acerto, const QDateTime &momento)
{
    const QString recusa = RecusaAcerto(acerto);
    if (!recusa.isEmpty())
        throw Exception(recusa);
    // Read before the transaction opens; RecusaAcerto has just checked that each is positive.
    const int tipo = tipoTransferencia();
    const int credito = contaCredito();
    const int debito = contaDebito();
    // An unconfigured shortage type reads 0, the cash balance's type.
    const int falta = TipoCobrancaFalta();
    // Opened only after the refusal checks, so a refused settlement leaves no transaction to undo.
    TControleTransacao::IniciarTransacao(dono);
    try {
        // The origin for no key update, so that two settlements of it run
        // one after the other; the destination only takes postings.
        const bool origemPrimeiro = acerto.origem < acerto.destino;
        // Locking the lower code first makes two settlements between the same registers take the
        // locks in one order. For example, 3→7 and 7→3 both lock 3, then 7, so neither waits on
        // the other.
        const int primeiro = origemPrimeiro ? acerto.origem : acerto.destino;
        const int segundo = origemPrimeiro ? acerto.destino : acerto.origem;
        const QString &envio = MensagemEnvioFechado();
        const QString &destino = MensagemDestinoFechado();
        TravaCaixaParaLancamento(primeiro, acerto.conciliacao, origemPrimeiro ? envio : destino,
                                 origemPrimeiro);
        TravaCaixaParaLancamento(segundo, acerto.conciliacao, origemPrimeiro ? destino : envio,
                                 !origemPrimeiro);
        // Rechecked under the locks, so no posting can change a group's amount between this
        // comparison and the writes below.
        for (const GrupoAcerto &g : acerto.grupos)
            if (valorAtual(acerto, g) != g.valor)
                throw Exception(QStringLiteral("Os valores do caixa mudaram desde que o resumo foi carregado. "
                                               "Carregue-o novamente."));

        // Parent of the data module, so the module is released when the try block ends, on success
        // or on a throw.
        QObject modulos;
        TDMCxmv *movimento = CriaDataModule<TDMCxmv>(&modulos);
        // Inserts one settled ('B') movement with the transfer type, the hand-over moment and the
        // reconciliation day, and returns its cxmvcod.
        auto lanca = [&](const QString &direcao, int caixa, int conta, const Decimal &valor, int cobranca,
                         const QString &observacao) {
            movimento->Inserir();
            TDataSet &q = movimento->Q;
            q.FieldByName(QStringLiteral("cxmvempparcod"))->SetAsInteger(CodigoEmpresa);
            q.FieldByName(QStringLiteral("cxmvtcxmvcod"))->SetAsInteger(tipo);
            q.FieldByName(QStringLiteral("cxmvtipo"))->SetAsString(direcao);
            q.FieldByName(QStringLiteral("cxmvcxcod"))->SetAsInteger(caixa);
            q.FieldByName(QStringLiteral("cxmvdlanc"))->SetAsDateTime(momento);
            q.FieldByName(QStringLiteral("cxmvdsis"))->SetAsDateTime(momento);
            q.FieldByName(QStringLiteral("cxmvv"))->SetAsDecimal(valor);
            q.FieldByName(QStringLiteral("cxmvsta"))->SetAsString(QStringLiteral("B"));
            q.FieldByName(QStringLiteral("cxmv_conta_id"))->SetAsInteger(conta);
            q.FieldByName(QStringLiteral("cxmv_d_conc"))->SetAsDate(acerto.conciliacao);
            q.FieldByName(QStringLiteral("cxmvtccod"))->SetAsInteger(cobranca);
            q.FieldByName(QStringLiteral("cxmvobs"))->SetAsString(observacao);
            movimento->Gravar(false);
            return q.FieldByName(QStringLiteral("cxmvcod"))->AsInteger();
        };
        // Parameters in the order kDocumentosDoGrupo binds them: collection type (:0, filled per
        // group), origin (:1), day (:2).
        const QVariantList grupo{0, acerto.origem, acerto.data};
        for (const GrupoAcerto &g : acerto.grupos) {
            QVariantList documentos = grupo;
            documentos[0] = g.cobranca;
            // Only "DOC" groups of the configured shortage type are rewritten. Testing falta > 0
            // keeps an unconfigured 0 from matching the cash balance's type.
            if (falta > 0 && g.tipo == QLatin1String("DOC") && g.cobranca == falta)
                ExecutaSQL(QStringLiteral("update doc set doctipo = 'CRV'") + QLatin1String(kDocumentosDoGrupo),
                           documentos);
            if (!g.lancaCaixa) {
                // Parameters are bound by position: the new holder first.
                ExecutaSQL(QStringLiteral("update doc set docdonocxcod = :0, docdonousuparcod = :1, docdonodt = :2")
                               + QLatin1String(kDocumentosDoGrupo),
                           QVariantList{acerto.destino, CodigoUsuario, momento} + documentos);
                continue;
            }
            // For example, valor 500 and gaveta 120 move 380: debited on the origin and credited
            // on the destination.
            const Decimal liquido = g.valor - g.gaveta;
            // All of it left in the drawer: nothing moves.
            if (liquido.sign() <= 0)
                continue;
            const int saida = lanca(QStringLiteral("D"), acerto.origem, debito, liquido, g.cobranca,
                                    QStringLiteral("ACERTO-Deb.Transf-Cx.Dest:") + QString::number(acerto.destino));
            const int entrada = lanca(QStringLiteral("C"), acerto.destino, credito, liquido, g.cobranca,
                                      QStringLiteral("ACERTO-Cred.Transf-Cx.Orig:") + QString::number(acerto.origem));
            // Each half names the other: a reversal takes both.
            ExecutaSQL(QStringLiteral("update cxmv set cxmv_transf_cxmvcod = case cxmvcod when :0 then :1 else :2 end "
                                      "where cxmvempparcod = :3 and cxmvcod in (:4, :5)"),
                       QVariantList{saida, entrada, saida, CodigoEmpresa, saida, entrada});
        }
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        // Undoes every posting and document change of this call, then rethrows the original
        // exception to the caller.
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace kv
