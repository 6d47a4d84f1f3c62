// The voucher lists: open and paid with their filters bound, the delay of
// f_atraso, the summary line, and the printed lists handed to the report
// report files, printed.

#include "finance/receivables/ListasVale.h"

#include "finance/receivables/LancamentoVale.h"
#include "finance/tests/ApoioReceber.h"
#include "finance/tests/ApoioVales.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "tests/support/ImpressaoRave.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;
using kv::FiltroListaVale;

// Posts three vouchers for one company through GravaVale, then checks the open and paid list
// queries, the summary text, the date line and the printed reports against them. The fixture adds
// partners 60 (with phone) and 61 (without) and collection type 5. It also removes register 2's
// closings so the 01/03 posts are allowed, then marks the 45.5 voucher as paid on 15/03. Linhas
// flattens a query into "partner value" pairs in the order returned. Filtro starts every filter
// from company 10 only, so each case sets just what it tests. ImpressaoRave records each printed
// report's file, parameter names, values and texts.
struct ListasDeVales : ::testing::Test, kv::test::BancoReceber {
    QObject dono;

    ListasDeVales()
    {
        // The company's city set here is what the printed date line begins with.
        tdb.exec(kv::test::ImpressaoRave::SqlEmpresaComCidade(10));
        // Without register 2's closings, vouchers posted on 01/03 pass the closed-day check.
        tdb.exec("create sequence if not exists seq_cpr10; select setval('seq_cpr10', 700);"
                 "insert into par (parcod, pardes, parfone) values (60, 'JOAO FUNCIONARIO', '1133334444'), "
                 "(61, 'ANA VENDEDORA', null);"
                 "insert into tc (tccod, tcdes, tctdoc, tcbaidoc, tclancx, tccancdoc, tccom) values "
                 "(5, 'VALE', 'VL', 'N', 'S', 'N', 'S');"
                 // The vouchers are posted on 01/03 on register 2: still open here.
                 "delete from cxf where cxfcxcod = 2;");
        // Due on 01/04, 20/03 and 10/03; the last is the one marked paid below.
        Vale(60, "150", QDate(2026, 4, 1), "ADIANTAMENTO 100%");
        Vale(61, "1080", QDate(2026, 3, 20), "COMBUSTIVEL");
        Vale(60, "45.5", QDate(2026, 3, 10), "ALMOCO");
        // The last one was paid on 15/03, five days late.
        tdb.exec("update doc set docsta = 'BA', docdbai = '2026-03-15', docdpag = '2026-03-15' where docv = 45.5");
    }
    void Vale(int parceiro, const char *valor, const QDate &vencimento, const char *obs)
    {
        kv::DadosVale v = kv::test::ValeDeTeste(parceiro, Decimal::fromString(QString::fromLatin1(valor)));
        v.Observacao = QString::fromLatin1(obs);
        v.Vencimento = vencimento;
        // Every voucher is posted at 01/03 09:00 with 101 as the last argument.
        kv::GravaVale(&dono, v, QDateTime(QDate(2026, 3, 1), QTime(9, 0)), 101);
    }
    static QString Linhas(TQuery *q)
    {
        QStringList l;
        for (q->First(); !q->Eof(); q->Next())
            l << q->FieldByName("pardes")->AsString() + QLatin1Char(' ') + q->FieldByName("docv")->AsString();
        return l.join(QStringLiteral(" | "));
    }
    static FiltroListaVale Filtro()
    {
        FiltroListaVale f;
        f.Empresa = 10;
        return f;
    }
};

TEST_F(ListasDeVales, TheOpenListFiltersAndOrdersAsTyped)
{
    struct Caso {
        const char *nome;
        void (*ajusta)(FiltroListaVale &);
        const char *linhas;
    };
    // With 45.5 paid, only 1080 (due 20/03) and 150 (due 01/04) are open, so all three orderings
    // yield the same pair: 20/03 comes before 01/04, 1080 is above 150, and ANA sorts before JOAO.
    const Caso casos[] = {
        {"all by due date", [](FiltroListaVale &) {}, "ANA VENDEDORA 1080 | JOAO FUNCIONARIO 150"},
        {"by value, descending",
         [](FiltroListaVale &f) {
             f.Ordem = kv::OrdemListaVale::Valor;
             f.Crescente = false;
         },
         "ANA VENDEDORA 1080 | JOAO FUNCIONARIO 150"},
        {"by partner name", [](FiltroListaVale &f) { f.Ordem = kv::OrdemListaVale::Parceiro; },
         "ANA VENDEDORA 1080 | JOAO FUNCIONARIO 150"},
        {"partner", [](FiltroListaVale &f) { f.Parceiro = QStringLiteral("60"); }, "JOAO FUNCIONARIO 150"},
        {"partner not a number filters on 0", [](FiltroListaVale &f) { f.Parceiro = QStringLiteral("6x"); }, ""},
        {"observation in any case", [](FiltroListaVale &f) { f.Observacao = QStringLiteral("combus"); },
         "ANA VENDEDORA 1080"},
        {"a percent sign is a character", [](FiltroListaVale &f) { f.Observacao = QStringLiteral("0%"); },
         "JOAO FUNCIONARIO 150"},
        {"value as text", [](FiltroListaVale &f) { f.Valor = QStringLiteral("108"); }, "ANA VENDEDORA 1080"},
        {"a quote is a character", [](FiltroListaVale &f) { f.Valor = QStringLiteral("1'"); }, ""},
        {"due period",
         [](FiltroListaVale &f) {
             f.De = QDate(2026, 4, 1);
             f.Ate = QDate(2026, 4, 1);
         },
         "JOAO FUNCIONARIO 150"},
    };
    for (const Caso &c : casos) {
        FiltroListaVale f = Filtro();
        c.ajusta(f);
        // The case name in the failure message identifies which filter failed.
        EXPECT_EQ(Linhas(kv::AbreValesAbertos(f).get()), c.linhas) << c.nome;
    }
}

TEST_F(ListasDeVales, ThePaidListShowsTheDelayAndFiltersByWriteOffDay)
{
    FiltroListaVale f = Filtro();
    // Dates are matched on the write-off day instead of the due day.
    f.TipoData = kv::DataListaVale::Baixa;
    f.De = QDate(2026, 3, 15);
    f.Ate = QDate(2026, 3, 15);
    const auto q = kv::AbreValesQuitados(f);
    EXPECT_EQ(Linhas(q.get()), "JOAO FUNCIONARIO 45,5");
    // atraso of the one paid row: 15/03 minus 10/03.
    EXPECT_EQ(q->FieldByName("atraso")->AsInteger(), 5);
    // Collection type 2 matches none of the vouchers, whose documents carry type 5, so the list
    // comes back empty.
    f.Cobranca = QStringLiteral("2");
    EXPECT_EQ(Linhas(kv::AbreValesQuitados(f).get()), "");
}

TEST_F(ListasDeVales, TheSummaryLineAndThePrintedListsCarryCountAndTotal)
{
    const auto q = kv::AbreValesAbertos(Filtro());
    // Two open titles, 1080 + 150 = 1230, shown with a thousands dot and decimal comma; the count
    // is padded to two digits.
    EXPECT_EQ(kv::TextoResumoVales(kv::ResumoDaLista(q.get())), "Qt.Títulos: 02              Total: 1.230,00");
    EXPECT_EQ(kv::DataImpressaoVale(10, QDate(2026, 3, 5)), "SAO PAULO, 05 de março de 2026");

    kv::test::ImpressaoRave impressao;
    // The text passed as the third argument becomes the Data parameter of the report.
    kv::ImprimeListaVales(q.get(), false, kv::DataImpressaoVale(10, QDate(2026, 3, 5)));
    ASSERT_EQ(impressao.impressoes.size(), 1);
    EXPECT_EQ(impressao.impressoes[0].arquivo, "CPRValeAb.RAV");
    EXPECT_EQ(impressao.impressoes[0].nomes, QStringList({"Data", "Total", "QtdeTitulos"}));
    EXPECT_EQ(impressao.impressoes[0].valores, QStringList({"SAO PAULO, 05 de março de 2026", "1.230,00", "2"}));
    // An empty result means none of these texts is reported missing from what was printed.
    EXPECT_EQ(impressao.Faltam({"Vales em Aberto", "SAO PAULO, 05 de março de 2026", "ANA VENDEDORA", "1.080,00",
                                "JOAO FUNCIONARIO", "1.230,00"}),
              QStringList{});

    // With true, the paid list is printed from its own report file, and its one row of 45,50 is
    // the total.
    kv::ImprimeListaVales(kv::AbreValesQuitados(Filtro()).get(), true, QStringLiteral("D"));
    ASSERT_EQ(impressao.impressoes.size(), 2);
    EXPECT_EQ(impressao.impressoes[1].arquivo, "CPRValeQui.RAV");
    EXPECT_EQ(impressao.impressoes[1].valores, QStringList({"D", "45,50", "1"}));
    EXPECT_EQ(impressao.Faltam({"Vales Quitados", "JOAO FUNCIONARIO", "15/03/2026", "45,50"}), QStringList{});

    FiltroListaVale nenhum = Filtro();
    nenhum.Parceiro = QStringLiteral("99");
    // An empty list is refused with a message, and no report is added.
    EXPECT_EQ(Falha([&] { kv::ImprimeListaVales(kv::AbreValesAbertos(nenhum).get(), false, QString()); }),
              "Não há o que ser Impresso");
    EXPECT_EQ(impressao.impressoes.size(), 2);
}

// The receipt writes to a customer at his billing address with its contact,
// and to any other partner at his own address with no contact.
TEST_F(ListasDeVales, TheReceiptAddressesACustomerAtHisBillingAddress)
{
    // Both partners get their own address; only 61 is also a customer with billing address, phones
    // and contact.
    tdb.exec("insert into mun (muncod, mundes, munufsigla) values (3304557, 'RIO DE JANEIRO', 'RJ');"
             "update par set parrua = 'RUA PROPRIA', parbai = 'BAIRRO PROPRIO', parmuncod = 3550308, parcep = "
             "'01000000', parfone = '1100000000' where parcod in (60, 61);"
             "insert into cli (cliparcod, cliruacob, clibaicob, climuncodcob, clicepcob, clifonecob, clifaxcob, "
             "clicontcob) values (61, 'RUA DA COBRANCA', 'CENTRO', 3304557, '20000000', '2122223333', '2144445555', "
             "'MARIA COBRANCA')");
    const QStringList campos{"Rua", "Bai", "Municipio", "UF", "CEP", "Fone", "Fax", "Contato"};
    const struct {
        int parceiro;
        QStringList esperado;
    } casos[] = {
        {61, {"RUA DA COBRANCA", "CENTRO", "RIO DE JANEIRO", "RJ", "20000000", "2122223333", "2144445555",
              "MARIA COBRANCA"}},
        {60, {"RUA PROPRIA", "BAIRRO PROPRIO", "SAO PAULO", "SP", "01000000", "1100000000", "", ""}},
    };
    for (const auto &c : casos) {
        // Partner 60 has two vouchers; the lowest title is enough here.
        const int titulo = noBanco(QStringLiteral("select min(cprcod) from cpr where cprparcod = %1").arg(c.parceiro)).toInt();
        kv::test::ImpressaoRave impressao;
        kv::ImprimeReciboVale(titulo, 10, QStringLiteral("CONTA"));
        ASSERT_EQ(impressao.impressoes.size(), 1);
        const auto &i = impressao.impressoes[0];
        QStringList valores;
        for (const QString &campo : campos)
            valores << i.valores.value(i.nomes.indexOf(campo));
        EXPECT_EQ(valores, c.esperado) << c.parceiro;
    }
}

} // namespace
