/*
 * Declarations are written as data rather than text: additions hold every value as the string the
 * XML carries, and one function joins them with a broker statement into the document's bytes.
 * Tests can name elements to leave out, which gives incomplete or differently rooted documents,
 * and can scale the addition count to build large inputs. The bytes can then be written to a file
 * whose path is returned.
 */
#pragma once
// Import declarations written by the tests: two additions of two goods
// each, numbered "001" and "002", with the customs broker's statement in
// layout 1 naming both. Numbers are written as Siscomex writes them,
// zero-padded digits with implied decimals.
//
//   addition 001: US$ 1,000.00 = R$ 5,000.00 (rate 5); goods A (10 × 25.00)
//     and B (30 × 25.00); PIS/COFINS base 5,100.00; PIS 2.10, COFINS 9.65,
//     II 14, IPI 5; statement: Siscomex 100.10, ICMS base 8,000.00 at 18 %,
//     ICMS 1,440.00
//   addition 002: US$ 300.00 = R$ 1,650.00 (rate 5.5); goods C
//     (3 × 33.3333333) and D (1.5 × 100.00); base 1,400.00; PIS 2.10,
//     COFINS 9.65, II 18, IPI 10; statement: Siscomex 41.30, no ICMS base

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace kv::test {

// Quantity has five implied decimals and unit value seven: "000000001000000" reads 10.00000 and
// "000000250000000" reads 25.0000000.
struct MercadoriaDI {
    QString descricao, quantidade, valorUnitario;
};

// Base, currency and reais values have two implied decimals ("000000000510000" is 5,100.00), and
// so do the rates ("00210" is 2.10 %, "01400" is 14.00 %).
struct AdicaoDI {
    QString numero, basePisCofins, aliqPis, aliqCofins, aliqII, aliqIPI, moeda, reais;
    std::vector<MercadoriaDI> mercadorias;
};

// Product D's unit value is eighteen digits, not fifteen, yet still reads 100.00 with seven
// decimals. Product C's 3 × 33.3333333 comes to 99.9999999, not a round 100.
inline std::vector<AdicaoDI> AdicoesDI()
{
    return {{"001",
             "000000000510000",
             "00210",
             "00965",
             "01400",
             "00500",
             "000000000100000",
             "000000000500000",
             {{"PRODUTO A", "000000001000000", "000000250000000"}, {"PRODUTO B", "000000003000000", "000000250000000"}}},
            {"002",
             "000000000140000",
             "00210",
             "00965",
             "01800",
             "01000",
             "000000000030000",
             "000000000165000",
             {{"PRODUTO C", "000000000300000", "000000333333333"},
              {"PRODUTO D", "000000000150000", "000000001000000000"}}}};
}

// The two numbers fill the two ADICAO lines, so a test can make the statement name additions the
// XML does not hold. The defaults match AdicoesDI.
inline QString ComplementoLayout1(const QString &adicao1 = QStringLiteral("001"),
                                  const QString &adicao2 = QStringLiteral("002"))
{
    // The statement uses Brazilian number form, with dot thousands and comma decimals
    // ("1.440,00"), unlike the XML's padded digits. Each addition's block follows its ADICAO line
    // up to the next one.
    return QStringLiteral("PESO LIQUIDO: 1.234,500 Kgs\n"
                          "PESO BRUTO..: 1.300,000 Kgs\n"
                          "PIS/COFINS.......................: R$ 555,55 PIS IMPORTAçãO \n"
                          "I.P.I. IMPORTAçãO RECOLHIDO.................: R$ 456,30 VALOR BASE PIS\n"
                          "ICMS.....: 1.440,00 Frete Internacional\n"
                          "DADOS COMISSARIA: DESPACHOS BETA LTDA ENDERECO: RUA DO PORTO, 1\n"
                          "ADICAO.............: %1 NCM 0901\n"
                          "Despesas Aduaneiras: 10,00 Taxa Siscomex\n"
                          "Taxa Siscomex......: 100,10 Base CAlculo PIS\n"
                          "Base CAlculo ICMS..: 8.000,00 ICMS...............: 18,00 Red: 0,00 R$ 1.440,00 CAmbio\n"
                          "ADICAO.............: %2 NCM 0902\n"
                          "Despesas Aduaneiras: 5,00 Taxa Siscomex\n"
                          "Taxa Siscomex......: 41,30 Base CAlculo PIS\n"
                          "Base CAlculo ICMS..: 0,00 ICMS...............: 0,00 Red: 0,00 R$ 0,00 CAmbio\n")
        .arg(adicao1, adicao2);
}

// Broker layout 2, as the broker named writes it.
inline QString ComplementoLayout2(const QString &comissaria, const QString &adicao1, const QString &adicao2)
{
    // Layout 2 marks additions with "ADIÇÃO: n - NCM" and gives the fee as "TX.SISCOMEX...R$", not
    // with layout 1's markers. Its fees 77,70 and 22,20 differ from layout 1's.
    return QStringLiteral("PESO LIQUIDO: 10,000 Kgs\nDADOS COMISSARIA: %1 ENDERECO: AV. DO CAIS\n"
                          "DEMONSTRATIVO DE CALCULOS:\n"
                          "ADIÇÃO: %2 - NCM: 0901\nVALOR ADUANEIRO .......R$ 5.100,00 I.I.\n"
                          "TX.SISCOMEX............R$ 77,70\n"
                          "ADIÇÃO: %3 - NCM: 0902\nVALOR ADUANEIRO .......R$ 1.400,00 I.I.\n"
                          "TX.SISCOMEX............R$ 22,20\n")
        .arg(comissaria, adicao1, adicao2);
}

// The declaration's XML; an element named in `sem` is left out wherever it
// stands, and an empty `complemento` leaves the statement out.
inline QByteArray DeclaracaoXML(const std::vector<AdicaoDI> &adicoes, const QString &complemento,
                                const QStringList &sem = {}, const QString &dataRegistro = QStringLiteral("20261120"))
{
    // An element named in `sem` becomes an empty string, so both its tags and its value disappear.
    const auto el = [&sem](const char *nome, const QString &valor) {
        const QString n = QString::fromLatin1(nome);
        return sem.contains(n) ? QString() : QStringLiteral("<%1>%2</%1>").arg(n, valor);
    };
    QString adicoesXml;
    for (const AdicaoDI &a : adicoes) {
        // The amounts to collect are the same fixed string in every addition. The II base repeats
        // the PIS/COFINS base.
        QString x = el("numeroDI", QStringLiteral("2612345678")) + el("numeroAdicao", a.numero)
                    + el("pisCofinsBaseCalculoValor", a.basePisCofins) + el("pisPasepAliquotaAdValorem", a.aliqPis)
                    + el("pisPasepAliquotaValorRecolher", QStringLiteral("000000000000100"))
                    + el("cofinsAliquotaAdValorem", a.aliqCofins)
                    + el("cofinsAliquotaValorRecolher", QStringLiteral("000000000000100"))
                    + el("iiBaseCalculo", a.basePisCofins) + el("iiAliquotaAdValorem", a.aliqII)
                    + el("iiAliquotaValorRecolher", QStringLiteral("000000000000100"))
                    + el("ipiAliquotaAdValorem", a.aliqIPI)
                    + el("ipiAliquotaValorRecolher", QStringLiteral("000000000000100"))
                    + el("condicaoVendaValorMoeda", a.moeda) + el("condicaoVendaValorReais", a.reais);
        // Goods are numbered from 01 within each addition, two digits zero-padded, so the second
        // addition's goods are again 01 and 02.
        int seq = 1;
        for (const MercadoriaDI &m : a.mercadorias)
            x += QStringLiteral("<mercadoria>") + el("descricaoMercadoria", m.descricao)
                 + el("numeroSequencialItem", QStringLiteral("%1").arg(seq++, 2, 10, QLatin1Char('0')))
                 + el("quantidade", m.quantidade) + el("unidadeMedida", QStringLiteral("UNIDADE"))
                 + el("valorUnitario", m.valorUnitario) + QStringLiteral("</mercadoria>");
        adicoesXml += QStringLiteral("<adicao>") + x + QStringLiteral("</adicao>");
    }
    // The registration date comes first, then the additions, then the statement, all inside one
    // declaration.
    const QString di = el("dataRegistro", dataRegistro) + adicoesXml
                       + (complemento.isEmpty() ? QString() : el("informacaoComplementar", complemento));
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // Leaving out "ListaDeclaracoes" does not drop the root: the declaration goes under a root
    // named "declaracoes" and returns here, so "declaracaoImportacao" in `sem` has no effect on
    // this path.
    if (sem.contains(QStringLiteral("ListaDeclaracoes")))
        return (xml + QStringLiteral("<declaracoes><declaracaoImportacao>") + di
                + QStringLiteral("</declaracaoImportacao></declaracoes>"))
            .toUtf8();
    xml += QStringLiteral("<ListaDeclaracoes>");
    // Without the declaration, the result is an empty ListaDeclaracoes root.
    if (!sem.contains(QStringLiteral("declaracaoImportacao")))
        xml += QStringLiteral("<declaracaoImportacao>") + di + QStringLiteral("</declaracaoImportacao>");
    return (xml + QStringLiteral("</ListaDeclaracoes>")).toUtf8();
}

// A declaration of `n` additions (numbered 00001 on, one good each) whose
// layout-1 statement holds one block per addition, its Siscomex fee the
// addition's number in reais: the size grows in step with n (about 1 MiB
// for 700 additions).
inline QByteArray DeclaracaoDeAdicoes(int n)
{
    std::vector<AdicaoDI> adicoes;
    QString complemento = QStringLiteral("PESO LIQUIDO: 1.234,500 Kgs\nPESO BRUTO..: 1.300,000 Kgs\n");
    adicoes.reserve(std::size_t(n));
    // Every addition repeats addition 001's values and has one good. Only the number, the
    // description and the fee change.
    for (int k = 1; k <= n; ++k) {
        // Numbers are five digits ("00001"), not the three of AdicoesDI.
        const QString numero = QStringLiteral("%1").arg(k, 5, 10, QLatin1Char('0'));
        adicoes.push_back({numero, "000000000510000", "00210", "00965", "01400", "00500", "000000000100000",
                           "000000000500000",
                           {{QStringLiteral("PRODUTO %1 DE TESTE COM DESCRICAO LONGA PARA A DECLARACAO").arg(k),
                             "000000001000000", "000000250000000"}}});
        // The fee is the addition's number in whole reais, so addition 7 reads "Taxa
        // Siscomex......: 7,00" and addition 700 reads "700,00".
        complemento += QStringLiteral("ADICAO.............: %1 NCM 0901\n"
                                      "Despesas Aduaneiras: 10,00 Taxa Siscomex\n"
                                      "Taxa Siscomex......: %2,00 Base CAlculo PIS\n"
                                      "Base CAlculo ICMS..: 8.000,00 ICMS...............: 18,00 Red: 0,00 R$ "
                                      "1.440,00 CAmbio\n")
                           .arg(numero)
                           .arg(k);
    }
    return DeclaracaoXML(adicoes, complemento);
}

// Opening write-only replaces any earlier content. If the file cannot be opened, nothing is
// written, but the path is still returned.
inline QString GravaDeclaracao(const QString &pasta, const QString &nome, const QByteArray &xml)
{
    const QString caminho = QDir(pasta).filePath(nome);
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly))
        f.write(xml);
    return caminho;
}

} // namespace kv::test
