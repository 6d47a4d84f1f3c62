// The two search dialogs of the basket proposal as the user types into
// them: the proposal search with its filters, colours and limit, the column
// typed into taking the statement's filter and first sort key, the keys each
// kind of column takes, and Enter and Esc; the product search with the
// proposal's prices and its row colours; and the numbers of the basket
// searches as the user reads them, every money, rate and quantity column
// formatted (two places for money, "107,40", never "107,4"), counts and
// codes whole.

#include "core/EstadoInterface.h"
#include "core/FormBusca.h"
#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioTelas.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "sales/baskets/TFormCestaEPBusca.h"
#include "sales/baskets/TFormCestaPropBusca.h"
#include "sales/baskets/TFormCestaPropBuscaPro.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QStringList codigos(TQuery &q, const char *campo)
{
    QStringList l;
    for (q.First(); !q.Eof(); q.Next())
        l << q.FieldByName(QString::fromLatin1(campo))->AsString();
    return l;
}

void digita(kv::FormBusca &d, int coluna, const QString &texto)
{
    if (d.DBGridB->SelectedIndex() != coluna) {
        d.DBGridB->SetSelectedIndex(coluna);
        d.DBGridBColEnter(d.DBGridB);
    }
    for (QChar c : texto)
        d.DBGridBKeyPress(d.DBGridB, c);
}

struct BuscaPropostaCesta : ::testing::Test, kv::test::BancoDeTela {
    BuscaPropostaCesta()
    {
        CodigoEmpresa = 10;
        OrdemDecrescente = false;
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 77)");
        tdb.exec("insert into par (parcod, pardes, parfan) values (50, 'MERCADO AZUL', null), "
                 "(51, 'PADARIA SOL', 'SOL PAES'), (77, 'ANA', 'ANA V'), (88, 'BETO', 'BETO')");
        tdb.exec("insert into cbprop (cbpropcod, cbpropcadusuparcod, cbpropcadhorario, cbpropsta, cbpropdes, "
                 "cbpropcliparcod, cbpropcbprocod) values "
                 "(41, 77, '2026-12-01 10:00', 'P', 'CESTA A', 50, 900), "
                 "(42, 77, '2026-12-02 10:00', 'A', 'CESTA B', 51, 900), "
                 "(43, 88, '2026-12-03 10:00', 'P', 'CESTA C', 50, 901), "
                 "(44, 77, '2026-12-04 10:00', 'P', 'CESTA D', 51, 901)");
    }
    ~BuscaPropostaCesta() override
    {
        CodigoEmpresa = 0;
        kv::UltimaColunaBusca = 0;
        kv::UltimoTextoBusca.clear();
    }
};

TEST_F(BuscaPropostaCesta, FiltersColoursAndLimit)
{
    TFormCestaPropBusca d;
    d.FormShow(nullptr);
    // Mine and pending, newest first.
    EXPECT_EQ(codigos(d.QueryBusca, "cbpropcod"), (QStringList{"44", "41"}));
    d.cbPendente->SetChecked(false);
    EXPECT_EQ(codigos(d.QueryBusca, "cbpropcod"), (QStringList{"44", "42", "41"}));
    ASSERT_TRUE(d.QueryBusca.Locate(QStringLiteral("cbpropcod"), 42));
    EXPECT_EQ(d.QueryBusca.FieldByName(QStringLiteral("sta"))->AsString(), "Aprovada");
    EXPECT_EQ(d.QueryBusca.FieldByName(QStringLiteral("cliente"))->AsString(), "SOL PAES");
    EXPECT_EQ(d.QueryBusca.FieldByName(QStringLiteral("vendedor"))->AsString(), "ANA V");
    d.cbMinhas->SetChecked(false);
    EXPECT_EQ(codigos(d.QueryBusca, "cbpropcod"), (QStringList{"44", "43", "42", "41"}));
    // The basket and customer filters are bound values.
    d.EditCesta->SetText(QStringLiteral("901"));
    d.EditCli->SetText(QStringLiteral("50"));
    d.Pesquisar(QStringLiteral("%"));
    EXPECT_EQ(codigos(d.QueryBusca, "cbpropcod"), (QStringList{"43"}));

    tdb.exec("insert into cbprop (cbpropcod, cbpropcadusuparcod, cbpropcadhorario, cbpropsta, cbpropdes) "
             "select g, 77, '2026-01-01'::timestamp + g * interval '1 minute', 'P', 'LOTE' "
             "from generate_series(100, 159) g");
    d.EditCesta->Clear();
    d.EditCli->Clear();
    d.Pesquisar(QStringLiteral("%"));
    EXPECT_EQ(d.QueryBusca.RecordCount(), 50);
    d.QueryBusca.First();
    EXPECT_EQ(d.QueryBusca.FieldByName(QStringLiteral("cbpropcod"))->AsInteger(), 44);
}

TEST_F(BuscaPropostaCesta, TypingRetargetsAtTheColumnTypedInto)
{
    struct Caso {
        const char *nome;
        int coluna;
        const char *teclas;
        const char *texto;                // status bar
        std::vector<const char *> linhas; // proposals listed
        const char *filtro;               // what the statement filters, empty: unchanged
        const char *ordem;                // its first sort key
    } casos[] = {
        // The statement already filters the code: no re-targeting there; a
        // number column keeps digits, turns a comma into a point, drops letters.
        {"code prefix", 0, "4a", "4", {"44", "43", "42", "41"}, "", ""},
        {"code comma", 0, "4,", "4.", {}, "", ""},
        // A text column: anywhere in the value, the first blank dropped and
        // later blanks as "%", sorted by the column, descending.
        {"customer", 8, " sol", "SOL", {"44", "42"},
         "UPPER(cast(COALESCE(COALESCE(C.PARFAN,C.PARDES),CBPROPCLINOME) as varchar(254))) LIKE :0",
         "ORDER BY COALESCE(COALESCE(C.PARFAN,C.PARDES),CBPROPCLINOME) DESC"},
        {"customer words", 8, "merc azul", "MERC AZUL", {"43", "41"},
         "UPPER(cast(COALESCE(COALESCE(C.PARFAN,C.PARDES),CBPROPCLINOME) as varchar(254))) LIKE :0",
         "ORDER BY COALESCE(COALESCE(C.PARFAN,C.PARDES),CBPROPCLINOME) DESC"},
        {"description", 2, "ta d", "TA D", {"44"}, "UPPER(cast(CBPROPDES as varchar(254))) LIKE :0",
         "ORDER BY CBPROPDES DESC"},
    };
    for (const Caso &c : casos) {
        TFormCestaPropBusca d;
        d.FormShow(nullptr);
        d.cbMinhas->SetChecked(false);
        d.cbPendente->SetChecked(false);
        digita(d, c.coluna, QString::fromLatin1(c.teclas));
        EXPECT_EQ(d.TextoBusca(), QString::fromLatin1(c.texto)) << c.nome;
        QStringList esperadas;
        for (const char *l : c.linhas)
            esperadas << QString::fromLatin1(l);
        // Equal customers tie in the new sort: compared as sets.
        QStringList lidas = codigos(d.QueryBusca, "cbpropcod");
        lidas.sort();
        esperadas.sort();
        EXPECT_EQ(lidas, esperadas) << c.nome;
        const QString sql = d.QueryBusca.SQL.Text();
        if (*c.filtro) {
            EXPECT_TRUE(sql.contains(QString::fromLatin1(c.filtro))) << c.nome << "\n" << sql.toStdString();
            EXPECT_TRUE(sql.contains(QString::fromLatin1(c.ordem))) << c.nome << "\n" << sql.toStdString();
            // The former first sort key is gone; the limit stays.
            EXPECT_FALSE(sql.contains(QStringLiteral("CBPROPCADHORARIO DESC"))) << c.nome;
            EXPECT_TRUE(sql.contains(QStringLiteral("LIMIT 50"))) << c.nome;
        } else {
            EXPECT_TRUE(sql.contains(QStringLiteral("cast(cbpropcod as varchar(100)) like :0"))) << c.nome;
        }
    }
}

TEST_F(BuscaPropostaCesta, EnterChoosesAndEscReturnsNothing)
{
    {
        TFormCestaPropBusca d;
        d.FormShow(nullptr);
        digita(d, 8, QStringLiteral("azul\r"));
        EXPECT_TRUE(d.Escolhido);
        EXPECT_EQ(d.CodigoEscolhido(), 41);
        TCloseAction acao = caHide;
        d.FormClose(nullptr, acao);
        EXPECT_EQ(kv::UltimoTextoBusca, "AZUL");
        EXPECT_EQ(kv::UltimaColunaBusca, 8);
    }
    TFormCestaPropBusca d;
    d.FormShow(nullptr);
    QChar esc(27);
    d.DBGridBKeyPress(d.DBGridB, esc);
    EXPECT_FALSE(d.Escolhido);
    EXPECT_EQ(d.CodigoEscolhido(), 0);
}

TEST_F(BuscaPropostaCesta, ProductSearchPricesByTheProposalsTerms)
{
    tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (1, 'VAREJO', 10)");
    tdb.exec("insert into pro (procod, prodes, proembmaster) values (501, 'ARROZ TIPO 1', 1), "
             "(502, 'FEIJAO CARIOCA', 1), (503, 'ARROZ INTEGRAL', 1)");
    tdb.exec("insert into est (estprocod, estempparcod, estqtde, estforalinha) values (501, 10, 50, 'N'), "
             "(502, 10, 0, 'N'), (503, 10, 9, 'S'); select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvemult, uvedivunit, uvedispven) values "
             "(8001, 501, 'P', 'FARDO', 5, 5, 'S'), (8002, 502, 'P', 'UN', 1, 1, 'S'), "
             "(8003, 503, 'P', 'UN', 1, 1, 'S'), (8004, 501, 'A', 'SACO', 1, 1, 'N'), "
             "(8005, 501, 'S', 'CAIXA', 20, 20, 'S')");
    tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual) values (1, 501, 2.345), (1, 502, 7)");
    TFormCestaPropBuscaPro d;
    d.Termos = {1, 0, 0, 0};
    d.FormShow(nullptr);
    EXPECT_EQ(d.DBGridB->SelectedIndex(), 1);
    // One row per product, at the price of its sales packaging: the item's
    // value is what one packaging of the basket's quantity costs, so a
    // secondary packaging (the box of 20) is not offered. Out of line is
    // left out.
    EXPECT_EQ(codigos(d.QueryPro, "procod"), (QStringList{"501", "502"}));
    EXPECT_EQ(codigos(d.QueryPro, "uvecod"), (QStringList{"8001", "8002"}));
    d.QueryPro.First();
    EXPECT_EQ(d.vlven(), kv::Decimal::fromString(u"11.72"));
    EXPECT_EQ(d.estdisp(), 10);
    d.QueryPro.Next();
    EXPECT_EQ(kv::CorLinhaCestaPropBuscaPro(d.QueryPro.FieldByName(QStringLiteral("estdisp"))->Value(), {}, {}, {}),
              clMaroon);
    digita(d, 1, QStringLiteral("arr"));
    EXPECT_EQ(codigos(d.QueryPro, "procod"), (QStringList{"501"}));
    EXPECT_TRUE(d.QueryPro.SQL.Text().contains(QStringLiteral("ORDER BY PRODES")));

    // The colour rules, first that holds.
    using kv::CorLinhaCestaPropBuscaPro;
    EXPECT_EQ(CorLinhaCestaPropBuscaPro(5, 1, 3, 10), clGreen);
    EXPECT_EQ(CorLinhaCestaPropBuscaPro(5, 0, 3, 10), clTeal);
    EXPECT_EQ(CorLinhaCestaPropBuscaPro(5, 0, QVariant(), QStringLiteral("0.6")), clWindowText);
    EXPECT_EQ(CorLinhaCestaPropBuscaPro(5, 0, QVariant(), QStringLiteral("0.4")), clBlack);
}

// The text the grid shows in the first row under the column of `campo`.
QString celulaDaColuna(TDBGrid *grade, const char *campo)
{
    for (int i = 0; i < grade->ColumnCount(); ++i)
        if (grade->Columns(i)->FieldName() == QLatin1String(campo))
            return grade->model()->index(0, i).data().toString();
    return QStringLiteral("(no column %1)").arg(QLatin1String(campo));
}

// Company 10, user 1 (employee 77): Ana's pending proposal 41 of 107,40 at
// 42,8 % off, sold for 199; open production order 51 from it; product 501
// at 29,90 the bundle of 5.
struct FormatoBuscasCesta : ::testing::Test, kv::test::BancoDeTela {
    FormatoBuscasCesta()
    {
        CodigoEmpresa = 10;
        OrdemDecrescente = false;
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 77)");
        tdb.exec("insert into par (parcod, pardes, parfan) values (50, 'MERCADO AZUL', null), (77, 'ANA', 'ANA V')");
        tdb.exec("insert into cbprop (cbpropcod, cbpropcadusuparcod, cbpropcadhorario, cbpropsta, cbpropdes, "
                 "cbpropcliparcod, cbpropcbprocod, cbpropvl, cbproppercdesc, cbpropvlven) values "
                 "(41, 77, '2026-12-01 10:00', 'P', 'CESTA A', 50, 900, 107.4, 42.8, 199)");
        tdb.exec("insert into op (opcod, opempparcod, opsta, opcadusuparcod, opcbpropcod) values (51, 10, 'AA', 77, 41)");
        tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (1, 'VAREJO', 10)");
        tdb.exec("insert into pro (procod, prodes, proembmaster) values (501, 'ARROZ TIPO 1', 1)");
        tdb.exec("insert into est (estprocod, estempparcod, estqtde, estforalinha) values (501, 10, 1000, 'N');"
                 "select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos()");
        tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvedes, uvemult, uvedivunit, uvedispven) values "
                 "(8001, 501, 'P', 'FARDO', 5, 5, 'S')");
        tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual) values (1, 501, 5.98)");
    }
    ~FormatoBuscasCesta() override
    {
        CodigoEmpresa = 0;
        kv::UltimaColunaBusca = 0;
        kv::UltimoTextoBusca.clear();
    }
};

TEST_F(FormatoBuscasCesta, EveryMoneyRateAndQuantityColumnShowsItsFormat)
{
    using Abre = std::function<std::unique_ptr<kv::FormBusca>()>;
    const Abre busca = [] { return std::make_unique<TFormCestaPropBusca>(); };
    const Abre producao = [] { return std::make_unique<TFormCestaEPBusca>(); };
    const Abre produtos = [] {
        auto d = std::make_unique<TFormCestaPropBuscaPro>();
        d->Termos = {1, 0, 0, 0};
        return d;
    };
    const struct {
        const char *dialogo;
        Abre abre;
        const char *campo, *texto;
    } casos[] = {
        {"proposal search", busca, "cbpropvl", "107,40"},
        {"proposal search", busca, "cbproppercdesc", "42,80"},
        {"proposal search", busca, "cbpropvlven", "199,00"},
        {"production order search", producao, "cbpropvl", "107,40"},
        {"production order search", producao, "cbproppercdesc", "42,80"},
        {"production order search", producao, "cbpropvlven", "199,00"},
        {"production order search", producao, "qtitens", "0"},
        {"production order search", producao, "opcod", "51"},
        {"product search", produtos, "vlven", "29,90"},
        {"product search", produtos, "procod", "501"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.dialogo) + " " + c.campo);
        const auto d = c.abre();
        d->FormShow(nullptr);
        EXPECT_EQ(celulaDaColuna(d->DBGridB, c.campo), QString::fromUtf8(c.texto));
    }
}

} // namespace
