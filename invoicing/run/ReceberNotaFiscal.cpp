/*
 * Writes the receivable of an invoice. GeraReceberNota takes the title code from the company's
 * sequence and inserts the title into cpr. It then gets the instalments from ParcelasNota, which
 * chooses the base date from RegrasVencimento and passes the plan to GeraParcelas and
 * AjustaVencimentos, and writes one cprpg row per instalment. When the company flag
 * ::EfetivarAutomatico and kv::EfetivacaoAutomaticaFaturamento both hold, each instalment also
 * gets a doc, a docs history row and a cde link, each doc coded from seq_doc.
 * RegrasVencimentoSessao takes the due-date flags from session globals.
 */
#include "invoicing/run/ReceberNotaFiscal.h"

#include "core/GanchosFaturamento.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "invoicing/run/ContextoFaturamento.h"
#include "shell/AjustesSessao.h"

#include <QVariantList>

namespace recebernotafiscal {

// The same text goes to the title's cprobs and to every document's docobs.
const QString observacao = QStringLiteral("Referente a saida de Mercadoria");

// The sequence's next value is read as an int; a null or non-numeric result gives 0.
int proximoCodigo(const QString &sequencia)
{
    return RetornaValor(QStringLiteral("Select nextval('%1')").arg(sequencia)).toInt();
}

}  // namespace recebernotafiscal

namespace kv {

// The fields follow RegrasVencimento's order: the departure flag, the working-day flag, the
// holiday flag, then the extension passed in.
RegrasVencimento RegrasVencimentoSessao(int prorrogacao)
{
    return RegrasVencimento{::FaturarDataSaida, ::ParcelaDiaSemana, ::ParcelaFeriado, prorrogacao};
}

std::vector<Parcela> ParcelasNota(const NotaReceber &nota, int tipoPlano, const QString &diasPlano,
                                  const RegrasVencimento &regras)
{
    // Example: issued on the 10th and departing on the 12th, a plan day of 30 counts from the 12th
    // when contaDaSaida is set, else from the 10th.
    const QDate base = regras.contaDaSaida ? nota.saida : nota.emissao;
    std::vector<Parcela> parcelas = GeraParcelas(diasPlano, tipoPlano, nota.total, base);
    // The adjustment runs after the due dates are generated, so the extension and the working-day
    // and holiday moves apply to every due date GeraParcelas gave.
    AjustaVencimentos(parcelas, regras.prorrogacao, regras.diaUtil, regras.feriados);
    return parcelas;
}

int GeraReceberNota(const NotaReceber &nota, const ContextoFaturamento &contexto)
{
    using namespace recebernotafiscal;
    // The company's own sequence; its name is made of the company's code
    // alone, never of typed text.
    const int codigo = proximoCodigo(QStringLiteral("seq_cpr%1").arg(nota.empresa));
    // A positive guarantor in the context becomes the debtor of the title and of every document;
    // otherwise the invoice's partner owes.
    const int devedor = contexto.avalista > 0 ? contexto.avalista : nota.parceiro;
    const DadosOperacao &operacao = contexto.operacao;
    // The title is type 'CRC' with origin 'FT' and cprprev 'N'. Its issue and posting dates are
    // both the invoice's issue date, its cart code is 1, and the invoice number goes as text into
    // cpr_notafiscal.
    ExecutaSQL(QStringLiteral("Insert into cpr ( cprempparcod,cprcod,cprtipo,cpr_conta_id,cprmodg,cprparcod,"
                              "cprdevparcod,cprdocnum,cprdocserie, cprprev,cprdemi,cprdlan,cprvt,cprobs,cprfunparcod,"
                              "cprrcaparcod,cpr_cart_codigo,cpr_notafiscal,cpr_cc_id ) values (:0,:1,:2,:3,:4,:5,:6,"
                              ":7,:8,:9,:10,:11,:12,:13,:14,:15,:16,:17,:18)"),
               QVariantList{nota.empresa, codigo, QStringLiteral("CRC"), operacao.conta, QStringLiteral("FT"),
                            nota.parceiro, devedor, nota.numero, nota.serie, QStringLiteral("N"), nota.emissao,
                            nota.emissao, nota.total.toVariant(), observacao, nota.funcionario, contexto.vendedor, 1,
                            QString::number(nota.numero), operacao.centroCusto});

    // Documents need both flags. The instalment's status then tells which instalments got a
    // document ('E') and which were left open without one ('A').
    const bool documentos = EfetivacaoAutomaticaFaturamento && ::EfetivarAutomatico;
    const QString status = documentos ? QStringLiteral("E") : QStringLiteral("A");
    const std::vector<Parcela> parcelas =
        ParcelasNota(nota, contexto.tipoPlano, contexto.diasPlano, RegrasVencimentoSessao(contexto.prorrogacao));
    for (size_t i = 0; i < parcelas.size(); ++i) {
        // Instalments count from 1 in the plan's order. The number is the cprpgcod, the suffix of
        // the document's docnum "<invoice>-<instalment>" and part of the cde link.
        const int numero = int(i) + 1;
        const Parcela &p = parcelas[i];
        // The instalment's value is rounded to 4 places here, while the document below takes
        // p.valor as it is.
        ExecutaSQL(QStringLiteral("Insert into cprpg (cprpgcprempparcod,cprpgcprcod,cprpgcod,cprpgdvenc,cprpgtccod,"
                                  "cprpgv,cprpgsta,cprpg_d_lanc,cprpg_d_competencia,cprpgdvenco)values (:0,:1,:2,:3,:4,"
                                  ":5,:6,now(),now(),:7)"),
                   QVariantList{nota.empresa, codigo, numero, p.vencimento, contexto.cobranca,
                                p.valor.round(4).toVariant(), status, p.vencimento});
        if (!documentos)
            continue;
        // Each document takes its own code from the shared seq_doc sequence, so the documents of
        // one invoice need not get consecutive codes.
        const int documento = proximoCodigo(QStringLiteral("seq_doc"));
        ExecutaSQL(QStringLiteral("insert into doc ( docempparcod, doccod, doctipo, docsta,docdsta,docfunparcod,"
                                  "docdlan,docdvenc,docv,doctccod,docdevparcod,docobs,docdvenco, doc_d_competencia,"
                                  "doc_cart_codigo,docnum,doc_notafiscal,doc_conta_id,docdemi,docrcaparcod,doc_cc_id ) "
                                  "values ( :0,:1,:2,:3,now(),:4,now(),:5,:6,:7,:8,:9,:10, now(),1,:11,:12,:13,:14,"
                                  ":15,:16) "),
                   QVariantList{nota.empresa, documento, QStringLiteral("CRC"), QStringLiteral("LA"), CodigoUsuario,
                                p.vencimento, p.valor.toVariant(), contexto.cobranca, devedor, observacao,
                                p.vencimento, QStringLiteral("%1-%2").arg(nota.numero).arg(numero),
                                QStringLiteral("%1-%2").arg(nota.numero).arg(nota.serie), operacao.conta,
                                nota.emissao, contexto.vendedor, operacao.centroCusto});
        ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,docsfunparcod) values "
                                  "(:0,:1,:2,now(),:3)"),
                   QVariantList{nota.empresa, documento, QStringLiteral("LA"), CodigoUsuario});
        // The link ties the instalment (company, title, instalment number) to its document.
        ExecutaSQL(QStringLiteral("insert into cde (cdecprpgcprempparcod,cdecprpgcprcod,cdecprpgcod,cdedoccod) values "
                                  "(:0,:1,:2,:3)"),
                   QVariantList{nota.empresa, codigo, numero, documento});
    }
    // The title code is returned even when the plan gave no instalments.
    return codigo;
}

} // namespace kv
