#pragma once
// What the receivables tests share, over the cash tests' database (company
// 10, user 101, registers 1 "CAIXA LOJA" closed up to 10/03/2026 and 2
// "BANCO CENTRAL" closed up to 20/03/2026):
//   customer 50 "CLIENTE CINQUENTA";
//   collection types 1 "DINHEIRO" and 3 "CARTAO" (write-offs post to cash)
//   and 2 "BOLETO BANCO" (they do not);
//   the receivable documents of Documento(), each with its 'LA' history row;
//   the accounts 5 "ESTORNO BAIXA" ('S') and 6 "ESTORNO BAIXA" ('E'), and 7,
//   the company's account of advance reversals.
// Lote() builds the marked rows a write-off screen hands the document data
// module.

#include "finance/tests/ApoioCaixa.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <memory>
#include <vector>

namespace kv::test {

// The customer, charge types and reversal accounts of the receivables tests.
inline constexpr const char *kMundoReceber = R"(insert into par (parcod, pardes) values (50, 'CLIENTE CINQUENTA');
                    insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values
                      (1, 'DINHEIRO', 'DH', 'N', 'S', 'N', 'S'), (2, 'BOLETO BANCO', 'BO', 'N', 'N', 'N', 'S'),
                      (3, 'CARTAO', 'POSC', 'N', 'S', 'N', 'S');
                    insert into conta (conta_id, conta_descricao, conta_codigo, conta_gc_id, conta_tipo) values
                      (5, 'ESTORNO BAIXA', '9.1', 1, 'S'), (6, 'ESTORNO BAIXA', '9.2', 1, 'E'),
                      (7, 'ESTORNO ANTECIPACAO', '9.3', 1, 'S');
                    insert into conf (confempparcod, confcontaestornoantecip) values (10, 7)
                      on conflict (confempparcod) do update set confcontaestornoantecip = 7;)";

struct BancoReceber : BancoCaixa {
    explicit BancoReceber(const QString &mais = {})
        : BancoCaixa(QString::fromUtf8(kMundoReceber) + QLatin1Char('\n') + mais)
    {
    }

    // A document of company 10 in `status` of customer 50, due 30/03/2026,
    // numbered "NF<codigo>" on invoice "<codigo>", on account 1 and cost
    // centre 3, with its history row of `status` at 01/03/2026 10:00.
    void Documento(int codigo, const char *status, int cobranca, const char *valor, const char *tipo = "CRC") const
    {
        tdb.exec(QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docsta, docdsta, docdlan, docdvenc, "
                                "docv, doctccod, docnum, docdevparcod, doc_conta_id, doc_cc_id, doc_notafiscal, "
                                "docobs) values (10, %1, '%5', '%2', '2026-03-01 10:00', '2026-03-01', '2026-03-30', "
                                "%4, %3, 'NF%1', 50, 1, 3, '%1', 'ORIGINAL');"
                                "insert into docs values (10, %1, '%2', '2026-03-01 10:00', 101)")
                     .arg(codigo)
                     .arg(QLatin1String(status))
                     .arg(cobranca)
                     .arg(QLatin1String(valor))
                     .arg(QLatin1String(tipo)));
    }

    // One marked row: the document, what the screen typed for it.
    struct Linha {
        int documento;
        const char *pago;
        const char *pagamento = "2026-03-25";
        const char *desconto = "0";
        const char *juros = "0";
        int conta = 1;
        const char *conciliacao = "2026-03-26";
    };

    // The rows in the order given, with the columns the write-off, its check
    // and the reversals read (the document's own for the rest).
    std::unique_ptr<TQuery> Lote(const std::vector<Linha> &linhas) const
    {
        QStringList valores;
        int ordem = 0;
        for (const Linha &l : linhas)
            valores << QStringLiteral("(%1, %2, %3::numeric, %4::numeric, %5::numeric, '%6'::timestamp, %7, "
                                      "'%8'::timestamp)")
                           .arg(++ordem)
                           .arg(l.documento)
                           .arg(QLatin1String(l.pago), QLatin1String(l.desconto), QLatin1String(l.juros),
                                QLatin1String(l.pagamento))
                           .arg(l.conta)
                           .arg(QLatin1String(l.conciliacao));
        auto q = std::make_unique<TQuery>();
        q->SetDatabase(vuzov);
        q->SQL.SetText(QStringLiteral(
                           "select 'X' as check, d.doccod, d.docempparcod, d.docnum, d.docv, d.docsta, d.doctccod, "
                           "tcdes, pardes, d.docag, d.doccc, d.docbancod, v.conta as doc_conta_id, d.doc_cc_id, "
                           "'PAGO NO CAIXA' as docobs, d.doc_notafiscal, v.descb as docdescb, v.jurosb as docjurosb, "
                           "v.dpag as docdpag, v.pago as valor_pag, v.conc as dtconciliacao from (values %1) as "
                           "v(ordem, doccod, pago, descb, jurosb, dpag, conta, conc) join doc d on d.doccod = "
                           "v.doccod join tc on tccod = d.doctccod left join par on parcod = d.docdevparcod order by "
                           "v.ordem")
                           .arg(valores.join(QLatin1Char(','))));
        q->Open();
        return q;
    }

    // The message of the exception the action raised; empty when none.
    static QString Falha(const std::function<void()> &acao)
    {
        try {
            acao();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }

    // Each document's status, "901BA 902LA".
    QString Situacao() const
    {
        return noBanco("select string_agg(doccod || docsta, ' ' order by doccod) from doc");
    }
};

} // namespace kv::test
