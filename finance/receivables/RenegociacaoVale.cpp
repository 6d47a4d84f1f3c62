/*
 * Checks a voucher renegotiation and then, inside one transaction on the database component, marks
 * each listed voucher 'RN'. It writes one new document per typed instalment, copies the vouchers'
 * instalment links onto each new document and adds their history rows. The register, totals and
 * confirmation checks run before the transaction starts, so a refusal there touches nothing. Any
 * exception inside the transaction rolls everything back and is raised again. One server time
 * stamps every status and movement, while history rows take their time of day from the workstation
 * clock.
 */
#include "finance/receivables/RenegociacaoVale.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "finance/cash/TDMCx.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/RenegociacaoReceber.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>

namespace kv {

namespace {

// An invalid (empty) date binds as NULL instead of a date.
QVariant diaVale(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// Zero or a negative code binds as NULL, so an unset reference is written as no reference at all.
QVariant codigoVale(int v)
{
    return v > 0 ? QVariant(v) : QVariant();
}

// The history rows of these screens carry the status date with the time of
// day of the workstation.
QDateTime horaHistorico(const QDateTime &status, const std::function<QDateTime()> &relogio)
{
    // Only the hours come from the clock; the day stays the server's status day.
    return QDateTime(status.date(), relogio().time());
}

} // namespace

// A voucher of 100 with discount 5 and interest 2 counts 103; two instalments of 51.50 with no
// discount or interest would match it.
Decimal ValorRenegociado(const Decimal &valor, const Decimal &desconto, const Decimal &juros)
{
    return valor + desconto - juros;
}

QList<int> RenegociaVales(const RenegociacaoVales &r, const std::function<bool(const QString &)> &confirma,
                          const std::function<QDateTime()> &relogioEstacao)
{
    // The register must be open at the server's current time, not at any date typed on the
    // instalments.
    if (r.Caixa <= 0)
        throw Exception(QStringLiteral("Informe o Caixa."));
    if (!TDMCx::CaixaAbertoNaData(r.Caixa, DataHoraServidor()))
        throw Exception(QStringLiteral("Data de Lançamento não permitida. Caixa fechado."));
    // Each instalment's discount and interest is refused if negative before the instalment is
    // added to its total.
    Decimal marcado, parcelas;
    for (const ValeRenegociado &v : r.Vales)
        marcado += ValorRenegociado(v.Valor, v.Desconto, v.Juros);
    for (const ParcelaVale &p : r.Parcelas) {
        RecusaNegativoRenegociacao(p.Desconto, "Desc");
        RecusaNegativoRenegociacao(p.Juros, "Juros");
        parcelas += ValorRenegociado(p.Valor, p.Desconto, p.Juros);
    }
    // A zero total of marked vouchers refuses the save, which also covers an empty voucher list.
    if (marcado.isZero())
        throw Exception(QStringLiteral("Selecione ao menos um documento."));
    if (r.Parcelas.empty())
        throw Exception(QStringLiteral("Informe ao menos um documento."));
    // Compared as the texts the user sees, two decimals.
    if (marcado.format(u"#,##0.00") != parcelas.format(u"#,##0.00"))
        throw Exception(QStringLiteral("Soma total das parcelas não confere com a soma total dos documentos."));
    // The count asked about is the number of listed vouchers; a false answer returns an empty list
    // before the transaction begins.
    if (!confirma(QStringLiteral("Número de documentos a renegociar: ") + QString::number(r.Vales.size())
                  + QStringLiteral(". Prosseguir renegociação?")))
        return {};

    QList<int> novos;
    // Every write below belongs to this transaction; the catch rolls it back on any exception,
    // including the refusals raised inside it.
    vuzov->StartTransaction();
    try {
        // Taken once for the whole save: the vouchers' status date, the new documents' status,
        // fallback launch, payment and write-off dates, and the register movement.
        const QDateTime t = DataHoraServidor();
        // Collects the voucher codes as text for the array literal, seeded with 0; with vouchers
        // 101 and 102 it reads {0,101,102}.
        QStringList marcados{QStringLiteral("0")};
        for (const ValeRenegociado &v : r.Vales) {
            // Decided by the row count: a voucher renegotiated or written off
            // elsewhere since it was listed refuses the whole save, and so
            // does a settled one, whatever the list showed.
            if (ExecutaComValores(QStringLiteral("update doc set docsta = 'RN', docdsta = :0 where doccod = :1 and "
                                                 "docsta = :2 and docdbai is null and docempparcod = :3 and "
                                                 "docsta not in ('RN','EX') and not f_doc_baixado(docsta)"),
                                  {t, v.Documento, v.Status, CodigoEmpresa})
                != 1)
                throw Exception(QStringLiteral("O documento ") + QString::number(v.Documento)
                                + QStringLiteral(" não está mais em aberto e não pode ser renegociado."));
            marcados << QString::number(v.Documento);
        }
        // The vouchers' history rows are written only after all of them passed the guarded update.
        for (const ValeRenegociado &v : r.Vales)
            InsereHistoricoDocumento(CodigoEmpresa, v.Documento, StatusDoc::Renegociado,
                                     horaHistorico(t, relogioEstacao), CodigoUsuario);
        // Read once, grouped so each receivable instalment appears a single time even when several
        // vouchers were linked to it; the same result is walked again for every new document.
        const auto vinculos = AbreConsulta(
            QStringLiteral("select cdecprpgcprempparcod,cdecprpgcprcod,cdecprpgcod from cde where cdedoccod = "
                           "any(cast(:0 as integer[])) group by cdecprpgcprempparcod,cdecprpgcprcod,cdecprpgcod"),
            QStringLiteral("{") + marcados.join(u',') + QStringLiteral("}"));
        for (const ParcelaVale &p : r.Parcelas) {
            // The code is drawn from the sequence before the row is written, so it can be bound,
            // linked and returned.
            const int codigo = RetornaValor(QStringLiteral("select nextval('seq_doc')")).toInt();
            const bool baixa = ColunaCobranca(p.Cobranca, "tcbaidoc") == QLatin1String("S");
            const bool cancela = !baixa && ColunaCobranca(p.Cobranca, "tccancdoc") == QLatin1String("S");
            // Write-off wins over cancel: the cancel flag is read only when the type does not
            // write off, and a type with neither flag leaves the document launched.
            const QString status = baixa ? StatusDoc::Baixado : cancela ? StatusDoc::Cancelado : StatusDoc::Lancado;
            // For a type whose tctdoc is 'BO' the typed our-number is not copied; an empty QString
            // is bound instead.
            const bool boleto = ColunaCobranca(p.Cobranca, "tctdoc") == QLatin1String("BO");
            const QVariant nulo;
            // The instalment's company is used when given, else the current one. The launch date
            // falls back to the server time, and both due-date columns get the same day. Payment
            // and write-off dates are set only when the type writes off at once, and the write-off
            // discount and interest start at zero.
            InsereLinhaRenegociacao(
                "doc", {{"docempparcod", p.Empresa > 0 ? p.Empresa : CodigoEmpresa},
                        {"doccod", codigo},
                        {"doctipo", p.Tipo},
                        {"docsta", status},
                        {"docdsta", t},
                        {"docdlan", p.Lancamento.isValid() ? QVariant(p.Lancamento) : QVariant(t)},
                        {"docdemi", diaVale(p.Emissao)},
                        {"docdvenc", diaVale(p.Vencimento)},
                        {"docdvenco", diaVale(p.Vencimento)},
                        {"docv", NumeroRenegociacao(p.Valor)},
                        {"docdesc", NumeroRenegociacao(p.Desconto)},
                        {"docjuros", NumeroRenegociacao(p.Juros)},
                        {"docdescb", 0},
                        {"docjurosb", 0},
                        {"doctccod", p.Cobranca},
                        {"docnum", p.Numero},
                        {"docbancod", codigoVale(p.Banco)},
                        {"docag", p.Agencia},
                        {"doccc", p.ContaCorrente},
                        {"docdevparcod", p.Devedor},
                        {"docrcaparcod", codigoVale(p.Representante)},
                        {"docfunparcod", codigoVale(CodigoUsuario)},
                        {"docnn", boleto ? QString() : p.NossoNumero},
                        {"doc_cart_codigo", codigoVale(p.Carteira)},
                        {"doc_d_competencia", diaVale(p.Competencia)},
                        {"doc_notafiscal", p.NotaFiscal},
                        {"doc_conta_id", codigoVale(p.Conta)},
                        {"doc_cc_id", codigoVale(p.CentroCusto)},
                        {"doc_arq_remessa", p.ArquivoRemessa},
                        {"docobsbol", p.ObservacaoBoleto},
                        {"docdpag", baixa ? QVariant(t) : nulo},
                        {"docdbai", baixa ? QVariant(t) : nulo},
                        {"doclanccredcli", NumeroRenegociacao(p.LancaCredito)},
                        {"docbaicredcli", NumeroRenegociacao(p.BaixaCredito)},
                        {"docdonocxcod", codigoVale(p.CaixaDono)},
                        {"docdonousuparcod", codigoVale(p.UsuarioDono)},
                        {"docdonodt", p.DonoDt.isValid() ? QVariant(p.DonoDt) : nulo},
                        {"doccarcod", codigoVale(p.Carregamento)}});
            novos << codigo;
            // Only an instalment written off at once whose type also posts to cash creates a
            // register movement. The account is looked up by that description, and when it is
            // missing the save is refused and everything written so far is rolled back.
            if (baixa && ColunaCobranca(p.Cobranca, "tclancx") == QLatin1String("S")) {
                const int conta =
                    RetornaValor(QStringLiteral("select conta_id from conta where conta_descricao = 'RETORNO DE VALE' "))
                        .toInt();
                if (conta == 0)
                    throw Exception(QStringLiteral("É necessário configurar uma conta 'RETORNO DE VALE' "));
                // The movement names the document it pays.
                LancaMovimentoRenegociacao(r.Caixa, p.Numero, p.Valor, conta, 0, codigo, codigo, t, relogioEstacao());
            }
            // The same history time is used for both rows of the new document.
            const QDateTime historico = horaHistorico(t, relogioEstacao);
            InsereHistoricoDocumento(CodigoEmpresa, codigo, StatusDoc::Lancado, historico, CodigoUsuario);
            // Every new document gets a launched history row; a written-off or cancelled one gets
            // a second row with its final status.
            if (status != StatusDoc::Lancado)
                InsereHistoricoDocumento(CodigoEmpresa, codigo, status, historico, CodigoUsuario);
            // First() rewinds the shared link result, so each new document is linked to every
            // instalment found.
            for (vinculos->First(); !vinculos->Eof(); vinculos->Next())
                VinculaParcelaDocumento(vinculos->FieldByName(QStringLiteral("cdecprpgcprempparcod"))->AsInteger(),
                                        vinculos->FieldByName(QStringLiteral("cdecprpgcprcod"))->AsInteger(),
                                        vinculos->FieldByName(QStringLiteral("cdecprpgcod"))->AsInteger(), codigo);
        }
        vuzov->Commit();
    } catch (...) {
        vuzov->Rollback();
        throw;
    }
    // The codes in instalment order; the list is empty only when the confirmation was declined.
    return novos;
}

} // namespace kv
