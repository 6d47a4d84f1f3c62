#pragma once
// What the own-cheque tests share, over the payables tests' database
// (company 10, user 101, supplier 30): register 2 "BANCO CENTRAL" made a
// bank account of bank 237 (agency 1234, account 5678-9, last cheque 500);
// register 4 "BANCO DOIS" of company 10, bank 341, never closed; collection
// type 3 "CHEQUE" of kind 'CH'; payables of supplier 30 in 'LA', each with
// its 'LA' history row of 01/03/2026 09:00:
//   901 100,00 and 902 50,00, due 10/04/2026; 903 70,00 due 20/04/2026.

#include "finance/cash/ChequeProprio.h"
#include "finance/tests/ApoioPagar.h"

namespace kv::test {

struct BancoCheque : BancoPagar {
    BancoCheque()
    {
        tdb.exec(R"(insert into ban (bancod, bandes) values (237, 'BANCO DOIS TRES SETE'), (341, 'BANCO TRES QUATRO UM');
                    update cx set cxbancod = 237, cxag = '1234', cxcc = '5678-9', cxcheque = 500 where cxcod = 2;
                    insert into cx (cxempparcod, cxcod, cxdes, cxtipo, cxsta, cxbancod, cxag, cxcc, cxcheque) values
                      (10, 4, 'BANCO DOIS', 'BANCO', 'A', 341, '77', '8800', 20);
                    insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom, tctransf) values
                      (3, 'CHEQUE', 'CH', 'N', 'N', 'N', 'S', 'S');
                    update tc set tctransf = 'S' where tccod = 1;
                    insert into doc (docempparcod, doccod, doctipo, docdevparcod, docv, docdesc, docjuros, docdescb,
                                     docjurosb, doctccod, docnum, docsta, docdsta, docdlan, docdvenc, doc_conta_id) values
                      (10, 901, 'CPO', 30, 100, 0, 0, 0, 0, 2, 'B1', 'LA', '2026-03-01 09:00', '2026-03-01 09:00',
                       '2026-04-10', 2),
                      (10, 902, 'CPO', 30, 50, 0, 0, 0, 0, 2, 'B2', 'LA', '2026-03-01 09:00', '2026-03-01 09:00',
                       '2026-04-10', 2),
                      (10, 903, 'CPF', 30, 70, 0, 0, 0, 0, 2, 'B3', 'LA', '2026-03-01 09:00', '2026-03-01 09:00',
                       '2026-04-20', 2);
                    insert into docs values (10, 901, 'LA', '2026-03-01 09:00', 101), (10, 902, 'LA', '2026-03-01 09:00', 101),
                      (10, 903, 'LA', '2026-03-01 09:00', 101);
                    select setval('seq_cheque', 70);)");
    }

    // A cheque on register 2 as the payment screen fills it.
    static ChequeProprio Cheque(const char *numero, const char *valor, const char *juros = "0")
    {
        ChequeProprio c;
        c.lancamento = QDateTime(QDate(2026, 3, 25), QTime(10, 0));
        c.funcionario = 101;
        c.numero = QLatin1String(numero);
        c.valor = Decimal::fromString(QString::fromLatin1(valor));
        c.juros = Decimal::fromString(QString::fromLatin1(juros));
        c.banco = 237;
        c.agencia = QStringLiteral("1234");
        c.contaCorrente = QStringLiteral("5678-9");
        c.emitente = QStringLiteral("EMPRESA DEZ");
        c.nominal = QStringLiteral("FORNECEDOR TRINTA");
        return c;
    }
    static DocumentoCheque Doc(int codigo, const char *valor)
    {
        return {10, codigo, Decimal::fromString(QString::fromLatin1(valor))};
    }

    // Cheque number 457 on register 2's account as a row written before the
    // documents were linked to their cheque, and a document it paid then.
    void ChequeAntigo(int id, const char *quando, const char *valor) const
    {
        tdb.exec(QStringLiteral("insert into cheque (cheq_id, cheq_dlanc, cheq_funparcod, cheq_numero, cheq_valor, "
                                "cheq_ban_id, cheq_agencia, cheq_ccorr, cheq_juros) values (%1, '%2', 101, '457', %3, "
                                "237, '1234', '5678-9', 0)")
                     .arg(id)
                     .arg(QLatin1String(quando))
                     .arg(QLatin1String(valor)));
    }
    void PagoAntigo(int doc, const char *quando) const
    {
        tdb.exec(QStringLiteral("update doc set docsta = 'AC', docdsta = '%2', docnum = '457', doctccod = 3, "
                                "docbancod = 237, docag = '1234', doccc = '5678-9' where doccod = %1; "
                                "insert into docs values (10, %1, 'AC', '%2', 101)")
                     .arg(doc)
                     .arg(QLatin1String(quando)));
    }

    // Each listed document: "code status number bank agency account value
    // interest history".
    QString Docs(const char *codigos = "901, 902, 903") const
    {
        return noBanco(QStringLiteral("select string_agg(concat_ws(' ', doccod, docsta, coalesce(docnum, '-'), "
                                      "coalesce(docbancod::text, '-'), coalesce(docag, '-'), coalesce(doccc, '-'), "
                                      "round(docv, 2), round(docjuros, 2), (select string_agg(docsdocsta, '' order by "
                                      "docsd) from docs where docsdoccod = doccod)), ', ' order by doccod) from doc "
                                      "where doccod in (%1)")
                           .arg(QLatin1String(codigos)));
    }
    QString Contador(int caixa = 2) const
    {
        return noBanco(QStringLiteral("select cxcheque from cx where cxcod = %1").arg(caixa));
    }
};

} // namespace kv::test
