// The basket proposal: its figures as a table of cases worked out from the
// rounding rules, the checks of a save in their order, the save and deletion
// against the database (one key for header and items, the action texts, the
// items adding up to the sale value), the approval of another workstation
// seen on the locked row, and failures after the header that undo the whole
// save.

#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/Exceptions.h"
#include "sales/baskets/AprovacaoCesta.h"
#include "sales/baskets/PropostaCesta.h"
#include "sales/tests/ApoioEstacoes.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

Decimal D(const char *texto)
{
    return Decimal::fromString(QString::fromLatin1(texto));
}

kv::ItemProposta item(int produto, const char *qtde, const char *vl, int estoque = 100)
{
    kv::ItemProposta i;
    i.produto = produto;
    i.descricao = QStringLiteral("PRODUTO %1").arg(produto);
    i.qtde = D(qtde);
    i.vl = D(vl);
    i.estdisp = estoque;
    return i;
}

TEST(CalculoPropostaCesta, ListSaleAndItemValues)
{
    struct Caso {
        const char *nome;
        QList<kv::ItemProposta> itens;
        const char *percdesc;
        const char *vl, *vlven;
        std::vector<const char *> vlvenItens;
    } casos[] = {
        // 0.93 x 8.40 = 7.812; the items' factor 0.93 gives 1.116 and 2.232.
        {"seven percent", {item(1, "3", "1.20"), item(2, "2", "2.40")}, "7", "8.40", "7.81", {"1.12", "2.23"}},
        // The proposal's factor keeps four decimals (0.9670), the items' two (0.97).
        {"factors differ", {item(1, "1", "100.00")}, "3.3", "100.00", "96.70", {"97.00"}},
        // 0.9 x 10.25 = 9.225 goes to the even cent.
        {"half to even", {item(1, "1", "10.25")}, "10", "10.25", "9.22", {"9.22"}},
        // Each line is rounded before it is added: 3 x 0.335 = 1.005 -> 1.00.
        {"lines to cents", {item(1, "3", "0.335"), item(2, "1", "0.005")}, "0", "1.00", "1.00", {"0.34", "0.00"}},
        {"no discount", {item(1, "4", "2.50")}, "0", "10.00", "10.00", {"2.50"}},
    };
    for (const Caso &c : casos) {
        kv::PropostaCesta p;
        p.itens = c.itens;
        p.percdesc = D(c.percdesc);
        kv::CalculaTotaisProposta(p);
        EXPECT_EQ(p.vl, D(c.vl)) << c.nome;
        EXPECT_EQ(p.vlven, D(c.vlven)) << c.nome;
        for (int i = 0; i < p.itens.size(); ++i)
            EXPECT_EQ(kv::ValorVendaItem(p.itens[i].vl, p.percdesc), D(c.vlvenItens[i])) << c.nome << " item " << i;
    }
}

TEST(CalculoPropostaCesta, DiscountAndTotalFollowEachOther)
{
    EXPECT_EQ(kv::ValorVendaProposta(D("200.00"), D("5")), D("190.00"));
    EXPECT_EQ(kv::PercDescProposta(D("200.00"), D("150.00")), D("25.0000"));
    EXPECT_EQ(kv::PercDescProposta(D("300.00"), D("200.00")), D("33.3333"));
    // Back from the rounded percent the total moves by a cent: the factor
    // keeps four decimals (0.6667), as the next recalculation shows it.
    EXPECT_EQ(kv::ValorVendaProposta(D("300.00"), D("33.3333")), D("200.01"));
}

TEST(CalculoPropostaCesta, ScenariosAndCommissionsOnTheSaleValue)
{
    const auto c = kv::CenariosProposta(D("1000.00"));
    const char *valores[] = {"1030.00", "1020.00", "1010.00", "1000.00", "990.00", "980.00", "970.00"};
    const char *comissoes[] = {"27.50", "25.00", "22.50", "20.00", "15.00", "10.00", "5.00"};
    const char *textos[] = {"2,75", "2,50", "2,25", "2,00", "1,50", "1,00", "0,50"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(c[i].vlven, D(valores[i])) << i;
        EXPECT_EQ(c[i].com, D(comissoes[i])) << i;
        EXPECT_EQ(c[i].percCom, QString::fromLatin1(textos[i])) << i;
    }
    // The commission is on the proposal's value, not the column's.
    EXPECT_EQ(kv::CenariosProposta(D("333.33"))[0].com, D("9.17"));
}

TEST(CalculoPropostaCesta, TypedUnitValueAndItemChecks)
{
    EXPECT_EQ(kv::ValorDigitadoItem(QStringLiteral("1.234,56")), D("1234.56"));
    EXPECT_EQ(kv::ValorDigitadoItem(QStringLiteral("12,5")), D("12.50"));
    EXPECT_EQ(kv::ValorDigitadoItem(QString()), Decimal());
    // A text that is no number is refused naming the field, never 0.
    for (const char *texto : {"abc", "10+5", "1,5.3"}) {
        try {
            kv::ValorDigitadoItem(QString::fromLatin1(texto));
            ADD_FAILURE() << texto;
        } catch (const kv::EValorInvalido &e) {
            EXPECT_EQ(e.message(), "Valor inválido para o campo \"Vl.Ven\".") << texto;
        }
    }

    const auto c = kv::CriticaItensProposta({item(1, "3", "1.00", 2), item(2, "1", "0", 5), item(3, "2", "1.00", 2)});
    EXPECT_EQ(c.estoque, "** Produto PRODUTO 1 com estoque insuficiente.\n");
    EXPECT_EQ(c.preco, "** Produto PRODUTO 2 sem preço de venda.\n");
    EXPECT_EQ(kv::TextoCriticaEstoque(c.estoque),
              "Crítica: \n** Produto PRODUTO 1 com estoque insuficiente.\n\nDeseja continuar mesmo assim?");
}

struct PropostaCestaBanco : ::testing::Test, kv::test::BancoDeTela {
    PropostaCestaBanco()
    {
        CodigoEmpresa = 10;
        tdb.exec("insert into usu (usuid, usulogin, usufunparcod) values (1, 'ana', 77)");
        tdb.exec("insert into pro (procod, prodes) values (501, 'ARROZ'), (502, 'FEIJAO'), (503, 'OLEO')");
        tdb.exec("select setval('cbprop_cbpropcod_seq', 40)");
    }
    ~PropostaCestaBanco() override { CodigoEmpresa = 0; }
    static kv::PropostaCesta proposta()
    {
        kv::PropostaCesta p;
        p.des = QStringLiteral("CESTA NATAL");
        p.cliparcod = 50;
        p.cadpro = QStringLiteral("C");
        p.percdesc = D("7");
        p.dtprog = QDate(2026, 12, 20);
        p.itens = {item(501, "3", "1.20"), item(502, "2", "2.40")};
        return p;
    }
    QString estado(int cod) const
    {
        // Values without their trailing zeros: the adjustment divides.
        return noBanco(QStringLiteral("select concat_ws('|', trim(cbpropsta), cbpropdes, trim_scale(cbpropvl), "
                                      "trim_scale(cbproppercdesc), trim_scale(cbpropvlven), cbpropacao, cbpropobs, "
                                      "(select string_agg(concat_ws(':', cbpropiprocod, trim_scale(cbpropiqtde), "
                                      "trim_scale(cbpropivl), trim_scale(cbpropipercdesc), trim_scale(cbpropivlven)), "
                                      "',' order by cbpropiprocod) from cbpropi where cbpropicbpropcod = cbpropcod)) "
                                      "from cbprop where cbpropcod = %1")
                           .arg(cod));
    }
};

TEST_F(PropostaCestaBanco, NewProposalAndItsItemsShareTheDrawnKeyAndAddUpToTheSaleValue)
{
    // The items are listed in this company, as the screen lists them: the
    // next save removes what it loaded and no longer holds.
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvedispven) values (8001, 501, 'P', 1, 'S'), "
             "(8002, 502, 'P', 1, 'S'), (8003, 503, 'P', 1, 'S')");
    tdb.exec("insert into est (estprocod, estempparcod, estqtde) select procod, 10, 100 from pro; "
             "select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos()");
    kv::PropostaCesta p = proposta();
    p.obs = QStringLiteral("ENTREGAR CEDO");
    kv::GravaPropostaCesta(p);
    EXPECT_EQ(p.cod, 41);
    EXPECT_EQ(p.obsLida, "ENTREGAR CEDO");
    EXPECT_EQ(estado(41), "P|CESTA NATAL|8.4|7|7.81|INSERT-Tela Proposta Cesta Básica|ENTREGAR CEDO|"
                          "501:3:1.2:7:1.12,502:2:2.4:7:2.225");
    EXPECT_EQ(noBanco("select sum(cbpropivlven * cbpropiqtde) = 7.81 and count(*) = 2 from cbpropi"), "t");
    EXPECT_EQ(noBanco("select concat_ws('|', cbpropcadusuparcod, cbpropcadhorario is not null, cbpropdtprog) from "
                      "cbprop"),
              "77|t|2026-12-20");

    // The next save is an update of the same proposal and its items by key.
    p.itens.removeFirst();
    p.itens.append(item(503, "1", "5.00"));
    p.percdesc = Decimal();
    kv::GravaPropostaCesta(p);
    EXPECT_EQ(estado(41), "P|CESTA NATAL|9.8|0|9.8|UPDATE-Tela Proposta Cesta Básica|ENTREGAR CEDO|"
                          "502:2:2.4:0:2.4,503:1:5:0:5");
    EXPECT_EQ(noBanco("select concat_ws('|', cbpropaltusuparcod, cbpropalthorario is not null) from cbprop"), "77|t");
}

TEST_F(PropostaCestaBanco, ChecksFireInTheirOrderAndWriteNothing)
{
    const auto com = [](const std::function<void(kv::PropostaCesta &)> &muda) {
        kv::PropostaCesta p = proposta();
        muda(p);
        return p;
    };
    const auto naoCadastrado = [](kv::PropostaCesta &p) {
        p.cadcli = QStringLiteral("S");
        p.cliparcod = 0;
        p.clinome = QStringLiteral("JOAO");
        p.clicnpj = QStringLiteral("1");
        p.cliemail = QStringLiteral("j@x");
        p.cliuf = QStringLiteral("SP");
        p.climuncod = 3550308;
        p.clifone = QStringLiteral("11");
        p.clicontato = QStringLiteral("ZE");
    };
    const struct {
        kv::PropostaCesta p;
        const char *mensagem;
    } casos[] = {
        // No items comes before any check of the header.
        {com([](auto &p) { p.itens.clear(); p.des.clear(); }), "Proposta não possui itens!"},
        {com([](auto &p) { p.itens[1].vl = Decimal(); p.des.clear(); }),
         "Crítica: \n** Produto PRODUTO 502 sem preço de venda.\n\nNão é possível continuar! Retire o item da "
         "proposta ou precifique-o."},
        {com([](auto &p) { p.des = QStringLiteral(" "); p.cliparcod = 0; }), "Informe a descrição da proposta!"},
        {com([](auto &p) { p.cliparcod = 0; }), "Para cliente carteira é necessário informá-lo!"},
        {com([&](auto &p) { naoCadastrado(p); p.clinome.clear(); p.clicontato.clear(); }),
         "Informe o nome do cliente!"},
        {com([&](auto &p) { naoCadastrado(p); p.clicnpj.clear(); }), "Informe o CNPJ do cliente!"},
        {com([&](auto &p) { naoCadastrado(p); p.cliemail.clear(); }), "Informe o email do cliente!"},
        {com([&](auto &p) { naoCadastrado(p); p.cliuf.clear(); }), "Informe a UF do cliente!"},
        {com([&](auto &p) { naoCadastrado(p); p.climuncod = 0; }), "Informe o Município do cliente!"},
        {com([&](auto &p) { naoCadastrado(p); p.clifone.clear(); }), "Informe o Fone do cliente!"},
        {com([&](auto &p) { naoCadastrado(p); p.clicontato.clear(); p.cadpro = QStringLiteral("A"); }),
         "Informe o Contato do cliente!"},
        {com([](auto &p) { p.cadpro = QStringLiteral("A"); }), "Informe a cesta de referência!"},
        {com([](auto &p) { p.itens[0].qtde = D("1.5"); }), "Informe a Qtde que compoe o produto"},
        {com([](auto &p) { p.percdesc = D("-1"); }), "O %Desc da proposta deve estar entre 0 e 100."},
    };
    for (const auto &c : casos) {
        kv::PropostaCesta p = c.p;
        try {
            kv::GravaPropostaCesta(p);
            ADD_FAILURE() << c.mensagem;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem));
        }
    }
    EXPECT_EQ(noBanco("select count(*) from cbprop"), "0");
    // An unregistered customer with every field passes without a customer code.
    kv::PropostaCesta p = com(naoCadastrado);
    kv::GravaPropostaCesta(p);
    EXPECT_EQ(noBanco("select cbpropcadcli || coalesce(cbpropcliparcod, 0) from cbprop"), "S0");
}

TEST_F(PropostaCestaBanco, ApprovedProposalIsNeitherAlteredNorDeleted)
{
    kv::PropostaCesta p = proposta();
    kv::GravaPropostaCesta(p);
    tdb.exec("update cbprop set cbpropsta = 'A'");
    const QString antes = estado(p.cod);
    p.des = QStringLiteral("OUTRA");
    try {
        kv::GravaPropostaCesta(p);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), kv::PropostaAprovadaNaoAltera());
    }
    EXPECT_EQ(kv::ExcluiPropostaCesta(p.cod), kv::PropostaAprovadaNaoExclui());
    EXPECT_EQ(estado(p.cod), antes);

    tdb.exec("update cbprop set cbpropsta = 'P'");
    EXPECT_EQ(kv::ExcluiPropostaCesta(p.cod), "");
    EXPECT_EQ(noBanco("select (select count(*) from cbprop) + (select count(*) from cbpropi)"), "0");
}

TEST_F(PropostaCestaBanco, ApprovalByAnotherWorkstationMeanwhileRefusesTheSave)
{
    kv::PropostaCesta p = proposta();
    kv::GravaPropostaCesta(p);
    const int cod = p.cod;
    p.des = QStringLiteral("ALTERADA AQUI");
    p.itens[0].qtde = D("9");
    QString recusa;
    kv::test::DuasEstacoes(
        tdb, db,
        [&] {
            ExecutaSQL(QStringLiteral("update cbprop set cbpropsta='A', cbpropacao='UPDATE-Tela Proposta Cesta "
                                      "Básica' where cbpropcod=:0"),
                       cod);
        },
        [&] {
            try {
                kv::GravaPropostaCesta(p);
            } catch (const Exception &e) {
                recusa = e.Message();
            }
        });
    EXPECT_EQ(recusa, kv::PropostaAprovadaNaoAltera());
    EXPECT_EQ(estado(cod), "A|CESTA NATAL|8.4|7|7.81|UPDATE-Tela Proposta Cesta Básica|"
                           "501:3:1.2:7:1.12,502:2:2.4:7:2.225");
}

// Two workstations edit one proposal, each from the items it loaded. The
// items are written whole, so the later save would drop the item the other
// added: it waits for the other's lock, then is refused and writes nothing.
// From the items stored now it goes through and keeps that item.
TEST_F(PropostaCestaBanco, ItemsSavedOverAnotherWorkstationsChangeAreRefused)
{
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvedispven) values (8001, 501, 'P', 1, 'S'), "
             "(8002, 502, 'P', 1, 'S'), (8003, 503, 'P', 1, 'S')");
    tdb.exec("insert into est (estprocod, estempparcod, estqtde) select procod, 10, 100 from pro; "
             "select teste_estoque_inseridos(); commit; select teste_estoque_inseridos_sem_movimentos()");
    kv::PropostaCesta p = proposta();
    kv::GravaPropostaCesta(p);
    const int cod = p.cod;
    ASSERT_TRUE(p.itensLidos.has_value());
    ASSERT_EQ(p.itensLidos->size(), 2);
    const QString comOutro = "P|CESTA NATAL|8.4|7|7.81|INSERT-Tela Proposta Cesta Básica|"
                             "501:3:1.2:7:1.12,502:2:2.4:7:2.225,503:1:5:7:4.65";
    p.des = QStringLiteral("ALTERADA AQUI");
    p.itens[0].qtde = D("9");
    QString recusa;
    kv::test::DuasEstacoes(
        tdb, db,
        [&] {
            // The other workstation's save, under the proposal's lock.
            ExecutaSQL(QStringLiteral("update cbprop set cbpropalthorario=now() where cbpropcod=:0"), cod);
            ExecutaSQL(QStringLiteral("insert into cbpropi (cbpropicbpropcod, cbpropiprocod, cbpropivl, cbpropiqtde, "
                                      "cbpropipercdesc, cbpropivlven) values (:0, 503, 5, 1, 7, 4.65)"),
                       cod);
        },
        [&] {
            try {
                kv::GravaPropostaCesta(p);
            } catch (const Exception &e) {
                recusa = e.Message();
            }
        });
    EXPECT_EQ(recusa, kv::PropostaAlteradaPorOutro());
    EXPECT_EQ(estado(cod), comOutro);
    EXPECT_FALSE(db.InTransaction());

    // Loaded again: the other workstation's item is on the screen.
    kv::ItemProposta outro = item(503, "1", "5");
    outro.percdesc = D("7");
    outro.vlven = D("4.65");
    p.itensLidos->append(outro);
    p.itens.append(outro);
    kv::GravaPropostaCesta(p);
    EXPECT_EQ(noBanco(QStringLiteral("select cbpropdes || ' ' || (select string_agg(cbpropiprocod || ':' || "
                                     "trim_scale(cbpropiqtde), ',' order by cbpropiprocod) from cbpropi) from cbprop "
                                     "where cbpropcod = %1")
                          .arg(cod)),
              "ALTERADA AQUI 501:9,502:2,503:1");
}

// The proposal is one document whatever company opens it. Item 503 was
// added where it has stock (company 20); here (company 10) it has no stock
// row. The screen lists it with no stock, its totals and discount count it,
// the approval and the production order read the same three items, and the
// basket order made from that production order sells at the sale value its
// materials add up to.
TEST_F(PropostaCestaBanco, AnItemWithoutStockInThisCompanyIsReadAlikeByEveryReader)
{
    tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (1, 'VAREJO', 10)");
    tdb.exec("insert into pro (procod, prodes) values (900, 'CESTA REFERENCIA')");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvedispven, uvepesoliq) values "
             "(8001, 501, 'P', 1, 'S', 1), (8002, 502, 'P', 1, 'S', 1), (8003, 503, 'P', 1, 'S', 0.9), "
             "(8900, 900, 'P', 1, 'S', 0)");
    tdb.exec("insert into est (estprocod, estempparcod, estqtde) values (501, 10, 100), (502, 10, 100), "
             "(501, 20, 100), (502, 20, 100), (503, 20, 100); select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual, precovlvendafuturo) values "
             "(1, 900, 1, 1)");
    kv::PropostaCesta p = proposta();
    p.lpcod = 1;
    p.cadpro = QStringLiteral("A");
    p.cbprocod = 900;
    kv::GravaPropostaCesta(p);
    tdb.exec(QStringLiteral("insert into cbpropi (cbpropicbpropcod, cbpropiprocod, cbpropivl, cbpropiqtde, "
                            "cbpropipercdesc, cbpropivlven) values (%1, 503, 5, 1, 0, 5)")
                 .arg(p.cod));

    // The screen's list, read as the screen reads it in company 10.
    auto lista = AbreConsulta(kv::SqlItensProposta(), QVariantList{10, p.cod});
    QStringList listados;
    for (lista->First(); !lista->Eof(); lista->Next())
        listados << lista->FieldByName(QStringLiteral("cbpropiprocod"))->AsString() + QLatin1Char(':')
                        + lista->FieldByName(QStringLiteral("estqtdedisp"))->AsString() + QLatin1Char(':')
                        + lista->FieldByName(QStringLiteral("uvepesoliq"))->AsDecimal().toString();
    EXPECT_EQ(listados.join(u','), "501:100:3,502:100:2,503:0:0.9");

    // Saved from that list: 3 x 1.20 + 2 x 2.40 + 1 x 5.00 = 13.40, less 7 %
    // = 12.46; every item carries the proposal's discount, and the cent the
    // items' values exceed it by comes off the highest (4.65).
    QList<kv::ItemProposta> naTela = p.itens;
    kv::ItemProposta oleo = item(503, "1", "5", 0);
    oleo.vlven = D("5");
    naTela << oleo;
    p.itensLidos = naTela;
    p.itens = naTela;
    kv::GravaPropostaCesta(p);
    EXPECT_EQ(p.vl, D("13.40"));
    EXPECT_EQ(estado(p.cod), "P|CESTA NATAL|13.4|7|12.46|UPDATE-Tela Proposta Cesta Básica|"
                             "501:3:1.2:7:1.12,502:2:2.4:7:2.23,503:1:5:7:4.64");
    EXPECT_EQ(noBanco("select sum(round(cbpropivlven * cbpropiqtde, 2)) from cbpropi"), "12.46");
    EXPECT_EQ(p.itensLidos->size(), 3);

    // The approval brings the reference basket to the same three items, at
    // the undiscounted value the header counts.
    ASSERT_TRUE(kv::AprovaStatusProposta(p.cod, QStringLiteral("UPDATE-APROVACAO PROPOSTA")));
    kv::AtualizaCestaReferencia(p.cod);
    EXPECT_EQ(noBanco("select string_agg(cbiitemprocod || ':' || trim_scale(cbiqtde), ',' order by cbiitemprocod) "
                      "from cbi where cbicbprocod = 900"),
              "501:3,502:2,503:1");
    EXPECT_EQ(noBanco("select trim_scale(precovlvendaatual) from preco where precoprocod = 900"), "13.4");

    // Production here is refused for the item this company has no stock of.
    EXPECT_EQ(kv::CriticaProducaoProposta(p.cod, 1),
              "** Produto (503) OLEO com estoque insuficiente.\n[Qt.Ven: 1, Qt.Estoque: 0]\n");
    // Where it has stock, the order's materials are the three items, adding
    // up to the proposal's sale value, which the basket order sells it at.
    CodigoEmpresa = 20;
    const int op = kv::GeraOrdemProducaoProposta(p.cod, 1);
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(opimpprocod || ':' || trim_scale(opimpvlven), ',' order by "
                                     "opimpprocod) || '|' || sum(round(opimpqtde * opimpvlven, 2)) || '|' || "
                                     "(select trim_scale(cbpropvlven) from cbprop) from opimp where "
                                     "opimpopiopcod = %1")
                          .arg(op)),
              "501:1.12,502:2.23,503:4.64|12.46|12.46");
}

// The items' unit sale values are brought to the sale value on the item of
// the highest one: its price keeps the decimals that give its line back to
// the cent, also where the difference does not divide by its quantity.
TEST_F(PropostaCestaBanco, TheItemsAddUpToTheSaleValueWhereTheDifferenceDoesNotDivide)
{
    const struct {
        const char *nome;
        QList<kv::ItemProposta> itens;
        const char *vlven;      // the proposal's
        const char *ajustado;   // the item that takes the difference, 503
    } casos[] = {
        // 2.23 x 2 less 0.01, divided by 2.
        {"divides", {item(501, "3", "1.20"), item(503, "2", "2.40")}, "7.81", "2.225"},
        // 3 x 2.19 + 0.93 = 7.50 against 7.49: 6.56 / 3.
        {"less, by three", {item(501, "1", "1.00"), item(503, "3", "2.35")}, "7.49", "2.1867"},
        // 7 x 2.23 + 0.93 = 16.54 against 16.55: 15.62 / 7.
        {"more, by seven", {item(501, "1", "1.00"), item(503, "7", "2.40")}, "16.55", "2.2314"},
    };
    for (const auto &c : casos) {
        kv::PropostaCesta p = proposta();
        p.itens = c.itens;
        kv::GravaPropostaCesta(p);
        const QString onde = QStringLiteral(" from cbpropi where cbpropicbpropcod = %1").arg(p.cod);
        EXPECT_EQ(noBanco("select trim_scale(cbpropivlven)" + onde + " and cbpropiprocod = 503"), c.ajustado)
            << c.nome;
        EXPECT_EQ(noBanco("select sum(round(cbpropiqtde * cbpropivlven, 2))" + onde), c.vlven) << c.nome;
        EXPECT_EQ(p.vlven, D(c.vlven)) << c.nome;
    }
}

TEST_F(PropostaCestaBanco, FailureAfterTheHeaderLeavesTheProposalAsBefore)
{
    kv::PropostaCesta salva = proposta();
    kv::GravaPropostaCesta(salva);
    const QString antes = estado(salva.cod);
    const struct {
        const char *nome;
        const char *gatilho;
    } falhas[] = {
        {"items", "create function falha() returns trigger language plpgsql as $$ begin if new.cbpropiprocod = "
                  "503 then raise exception 'item'; end if; return new; end $$; create trigger falha before insert "
                  "on cbpropi for each row execute function falha()"},
        {"observation", "create function falha() returns trigger language plpgsql as $$ begin if new.cbpropobssep "
                        "is distinct from old.cbpropobssep then raise exception 'obs'; end if; return new; end $$; "
                        "create trigger falha before update on cbprop for each row execute function falha()"},
    };
    for (const auto &f : falhas) {
        tdb.exec(QString::fromLatin1(f.gatilho));
        kv::PropostaCesta p = salva;
        p.des = QStringLiteral("ALTERADA");
        p.percdesc = D("10");
        p.obssep = QStringLiteral("FRAGIL");
        p.itens.append(item(503, "1", "4.00"));
        EXPECT_THROW(kv::GravaPropostaCesta(p), kv::BaseException) << f.nome;
        EXPECT_EQ(estado(salva.cod), antes) << f.nome;
        EXPECT_EQ(p.obssepLida, "") << f.nome;
        EXPECT_FALSE(db.InTransaction());
        tdb.exec("drop function falha() cascade");
    }
}

TEST_F(PropostaCestaBanco, ReferenceBasketIsPricedAndMergedOneRowPerProduct)
{
    tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (1, 'VAREJO', 10)");
    tdb.exec("insert into est (estprocod, estempparcod, estqtde, estqtderes) values (501, 10, 12, 2), "
             "(502, 10, 5, 0); select teste_estoque_inseridos(); commit; "
             "select teste_estoque_inseridos_sem_movimentos()");
    tdb.exec("insert into uve (uvecod, uveprocod, uvetipo, uvemult, uvedispven) values (8001, 501, 'P', 5, 'S'), "
             "(8002, 502, 'P', 1, 'S'), (8003, 503, 'P', 1, 'S')");
    tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual) values (1, 501, 2.345)");
    tdb.exec("insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (900, 501, 2), (900, 502, 1), "
             "(900, 503, 1)");
    kv::PropostaCesta termos;
    termos.lpcod = 1;
    const QList<kv::ItemProposta> daCesta = kv::ItensCestaReferencia(900, termos);
    ASSERT_EQ(daCesta.size(), 2);  // 503 has no stock row in the company
    EXPECT_EQ(daCesta[0].produto, 501);
    EXPECT_EQ(daCesta[0].vl, D("11.72"));  // 5 x 2.345 = 11.725, to the even cent
    EXPECT_EQ(daCesta[0].estdisp, 2);
    EXPECT_EQ(daCesta[0].qtde, D("2"));
    EXPECT_EQ(daCesta[1].vl, Decimal());  // no price: flagged and blocking the save
    EXPECT_THROW(kv::ItensCestaReferencia(0, termos), Exception);

    QList<kv::ItemProposta> itens{item(502, "7", "9.99"), item(600, "1", "1.00")};
    kv::MesclaItensCesta(itens, daCesta);
    ASSERT_EQ(itens.size(), 3);
    EXPECT_EQ(itens[0].produto, 502);
    EXPECT_EQ(itens[0].qtde, D("1"));
    EXPECT_EQ(itens[0].vl, Decimal());
    EXPECT_EQ(itens[2].produto, 501);
}

} // namespace
