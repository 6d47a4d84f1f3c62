// The viewer's customer file beyond its register data: every list belongs to
// the visit's customer alone, the invoice and order items follow the current
// row of their list (company included), pending and past orders split by
// status, and the purchase figures leave out what is cancelled or paid.

#include "commercial/visits/TFrmManVisitasVisu.h"

#include "commercial/visits/tests/ApoioVisitas.h"
#include "platform/db/TField.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

// The rows of a list as "col col ...; ...", from its first row.
QString linhas(TDataSet &d, const QStringList &colunas)
{
    QStringList r;
    if (!d.Active())
        return QStringLiteral("<fechada>");
    for (d.First(); !d.Eof(); d.Next()) {
        QStringList l;
        for (const QString &c : colunas)
            l << d.FieldByName(c)->AsString();
        r << l.join(QLatin1Char(' '));
    }
    d.First();
    return r.join(QStringLiteral("; "));
}

struct FichaClienteVisita : ::testing::Test, kv::test::BancoVisitas {
    FichaClienteVisita()
    {
        // Customer 31 (visit 3) holds the rows; customer 30 a decoy of each.
        tdb.exec(R"(
insert into ban (bancod, bandes) values (1, 'BANCO UM');
insert into tc (tccod, tcdes, tctdoc) values (1, 'BOLETO', 'BOL'), (2, 'CHEQUE', 'CHQ');
insert into pcred (pcredcod, pcreddes) values (4, 'SERASA');
insert into pp (ppcod, ppdes) values (1, 'A VISTA');
insert into rca (rcaparcod) values (10);
insert into beneficios (ben_id, ben_des) values (3, 'ISENCAO'), (12, 'REDUCAO');
insert into par (parcod, pardes, parsit, parmuncod) values (40, 'TRANSPORTES XIS', 'A', 1);
update cli set cliruaent = 'RUA DA ENTREGA', climuncodent = 2, clirefent = 'PERTO DO POSTO',
               cliruacob = 'RUA DA COBRANCA', climuncodcob = 1, clicontcob = 'ZECA', clibeneficio = 12,
               cliobs = 'BOM PAGADOR' where cliparcod = 31;
insert into clir (clircliparcod, clircod, clirtipo, clircontato) values (31, 1, 'C', 'LOJA A'), (31, 2, 'P', 'JOAO'),
  (30, 1, 'C', 'ALHEIA');
insert into cliban (clibanid, clibancliparcod, clibanbancod, clibanag) values (1, 31, 1, '0001'), (2, 30, 1, '9999');
insert into clitc (clitccliparcod, clitctccod, clitcseq) values (31, 2, 1), (31, 1, 2), (30, 1, 1);
insert into clirca (clircacliparcod, clircarcaparcod) values (31, 10), (30, 9);
insert into clipcred (clipcredcliparcod, clipcredpcredcod, clipcredobs) values (31, 4, 'REGISTRO ANTIGO'), (30, 4, 'X');
insert into seg (segcod, segdes) values (1, 'RACAO');
insert into sseg (ssegcod, ssegdes) values (1, 'SACO 40KG');
insert into marcas (marcascod, marcasdes) values (1, 'FORTE');
insert into pro (procod, prosegcod, promarcascod) values (7, 1, 1), (8, 1, 1);
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id) values
  (2, 'DEVOLUCAO', 'E', 'DV', 'NF', 1);
update nf set nfdemi = nfdlan + (nfcod - 3) * interval '1 day', nftranspcod = 40, nfrcaparcod = 10 where nfcod in (3, 4);
-- Invoice 3 has the same number and series in company 2: its items are not
-- invoice 3's.
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfdemi, nfvc) values
  (5, 2, 31, 3, '1', 'IM', 1, '2026-03-25', 300), (6, 1, 31, 6, '1', 'IM', 2, '2026-03-26', 5000);
insert into nfi (nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfinfcod, nfipprocod, nfiprocod, nfipuvessegcod,
                 nfiuvecod, nfipuveun, nfiqtde, nfivt) values
  (1, 31, 3, '1', 3, 7, 7, 1, 1, 'SC', 4, 200), (1, 31, 3, '1', 3, 8, 8, 1, 1, 'SC', 0, 0),
  (2, 31, 3, '1', 5, 7, 7, 1, 1, 'SC', 1, 300);
update pv set pvppcod = 1, pvtccod = 1, pvopnfcod = 1, pvparcod = 10, pvdlanc = '2026-03-18 10:00',
              pvfrete = 5, pv_seguro = 1 where pvcod = 501;
insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvvt, pvppcod, pvtccod, pvopnfcod, pvparcod, pvdlanc) values
  (2, 502, 31, 'LI', 90, 1, 1, 1, 10, '2026-03-21 10:00'), (1, 503, 31, 'FT', 40, 1, 1, 1, 10, '2026-03-22 10:00'),
  (1, 504, 30, 'LI', 11, 1, 1, 1, 10, '2026-03-22 10:00');
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvessegcod, pviqtde, pvi_qtde_bon, pvivv, pvivvate,
                 pvi_val_vendido) values
  (2, 502, 1, 7, 1, 10, 2, 50, 40, 40), (1, 502, 1, 7, 1, 99, 0, 1, 1, 1),
  (1, 501, 1, 7, 1, 3, null, 0, 20, 20);
-- Documents: due and unpaid 100 + 30, paid 9 days late, a cancelled one.
insert into doc (doccod, docempparcod, docdevparcod, doctipo, docsta, docdvenc, docdvenco, docdpag, docv, doctccod) values
  (1, 1, 31, 'CRC', 'LA', '2026-01-10', '2026-01-10', null, 100, 1),
  (2, 2, 31, 'CRC', 'LA', '2026-02-10', '2026-02-10', null, 30, 1),
  (3, 1, 31, 'CRC', 'PG', '2026-01-10', '2026-01-10', '2026-01-19 15:00', 50, 1),
  (4, 1, 31, 'CRC', 'EX', '2026-01-01', '2026-01-01', null, 700, 1),
  (5, 1, 31, 'CRC', 'LA', '2999-01-01', '2999-01-01', null, 60, 1),
  (6, 1, 30, 'CRC', 'LA', '2026-01-01', '2026-01-01', '2026-03-01', 1, 1);
)");
    }
    std::unique_ptr<TFrmManVisitasVisu> abre(int visita = 3)
    {
        auto v = std::make_unique<TFrmManVisitasVisu>();
        v->Modo = QLatin1Char('G');
        v->Abre(visita);
        return v;
    }
};

TEST_F(FichaClienteVisita, TheRegisterListsAndAddressesAreTheVisitedCustomersOnly)
{
    auto v = abre();
    struct Caso {
        TQuery *lista;
        QStringList colunas;
        const char *esperado;
    } casos[] = {
        {&v->QueryCliR, {QStringLiteral("tipo"), QStringLiteral("clircontato")}, "C - Comercial LOJA A; P - Pessoal JOAO"},
        {&v->QueryCliBan, {QStringLiteral("clibanbancod"), QStringLiteral("clibandes"), QStringLiteral("clibanag")},
         "1 BANCO UM 0001"},
        {&v->QueryCliTC, {QStringLiteral("clitctccod"), QStringLiteral("clitctcdes"), QStringLiteral("clitcseq")},
         "2 CHEQUE 1; 1 BOLETO 2"},
        {&v->QueryCliRCA, {QStringLiteral("clircarcaparcod"), QStringLiteral("clircapardes")}, "10 BRUNO VENDEDOR"},
        {&v->QueryCliPCred, {QStringLiteral("clipcredpcredcod"), QStringLiteral("clipcreddes"),
                             QStringLiteral("clipcredobs")},
         "4 SERASA REGISTRO ANTIGO"},
    };
    for (auto &c : casos)
        EXPECT_EQ(linhas(*c.lista, c.colunas), QString::fromLatin1(c.esperado)) << c.lista->Name().toStdString();

    // Each address with its own municipality.
    EXPECT_EQ(v->EditRuaEnt->Text(), "RUA DA ENTREGA");
    EXPECT_EQ(v->EditCidadeEnt->Text(), "CURITIBA");
    EXPECT_EQ(v->EditUFEnt->Text(), "PR");
    EXPECT_EQ(v->MemoRefEnt->Text(), "PERTO DO POSTO");
    EXPECT_EQ(v->EditRuaCob->Text(), "RUA DA COBRANCA");
    EXPECT_EQ(v->EditCidadeCob->Text(), "RIBEIRAO");
    EXPECT_EQ(v->EditContatoCob->Text(), "ZECA");
    EXPECT_EQ(v->MemoObsCli->Text(), "BOM PAGADOR");
    // The benefit by its whole code: 12, not the 1 it starts with nor 3.
    ASSERT_EQ(v->ComboBeneficio->Items().size(), 3);
    EXPECT_EQ(v->ComboBeneficio->Items()[0], " ");
    EXPECT_EQ(v->ComboBeneficio->Text().left(6), "12    ");
    EXPECT_EQ(v->ComboBeneficio->Text().mid(6).trimmed(), "REDUCAO");
    EXPECT_FALSE(v->ComboBeneficio->isEnabled());

    // The prospect's visit: its own rows, no benefit, blank addresses.
    auto p = abre(1);
    EXPECT_EQ(linhas(p->QueryCliR, {QStringLiteral("clircontato")}), "ALHEIA");
    EXPECT_EQ(linhas(p->QueryCliRCA, {QStringLiteral("clircapardes")}), "ANA OPERADORA");
    EXPECT_EQ(p->ComboBeneficio->ItemIndex(), -1);
    EXPECT_TRUE(p->EditRuaEnt->Text().isEmpty());
}

TEST_F(FichaClienteVisita, InvoicesAndOrdersOfEveryCompanyWithTheCurrentRowsItems)
{
    auto v = abre();
    // Every invoice of the customer, any company, operation or status,
    // newest first, with carrier and seller.
    EXPECT_EQ(linhas(v->QueryNF, {QStringLiteral("nfnum"), QStringLiteral("nfempparcod"), QStringLiteral("nfsta"),
                                  QStringLiteral("pardes"), QStringLiteral("vendedor")}),
              "6 1 IM  ; 3 2 IM  ; 4 1 EX TRANSPORTES XIS BRUNO VENDEDOR; 3 1 IM TRANSPORTES XIS BRUNO VENDEDOR");
    const QStringList item{QStringLiteral("prodes"), QStringLiteral("nfiqtde"), QStringLiteral("v_un"),
                           QStringLiteral("nfivt")};
    EXPECT_EQ(linhas(v->QueryNFI, item), "");
    v->QueryNF.Next();
    EXPECT_EQ(linhas(v->QueryNFI, item), "RACAO FORTE SACO 40KG 1 300 300");
    v->QueryNF.Next();
    v->QueryNF.Next();
    // An item of no quantity has no unit value and does not hide the others.
    EXPECT_EQ(linhas(v->QueryNFI, item), "RACAO FORTE SACO 40KG 4 50 200; RACAO FORTE SACO 40KG 0  0");

    // Pending and past orders split by status, of every company; the other
    // customer's order stays out.
    const QStringList pedido{QStringLiteral("pvcod"), QStringLiteral("pvempparcod"), QStringLiteral("pvsta"),
                             QStringLiteral("total")};
    EXPECT_EQ(linhas(v->QiPV, pedido), "502 2 LI 90");
    EXPECT_EQ(linhas(v->QHistPV, pedido), "503 1 FT 40; 501 1 EX 86");
    // The items of order 502 of company 2, not of company 1's 502: 20 %
    // off the table value, the bonus out of the quantity sold.
    const QStringList itens{QStringLiteral("des"), QStringLiteral("desconto"), QStringLiteral("qtde_vend"),
                            QStringLiteral("valor_total")};
    EXPECT_EQ(linhas(v->QiPVI, itens), "RACAO SACO 40KG 20 8 400");
    EXPECT_EQ(linhas(v->QHistPVI, itens), "");
    v->QHistPV.Next();
    // No table value: no discount.
    EXPECT_EQ(linhas(v->QHistPVI, itens), "RACAO SACO 40KG 0 3 60");

    // A customer without invoices or orders: the item lists are closed.
    tdb.exec("insert into visitas (visitas_cod, visitas_cliparcod, visitas_cod_vendedor) values (60, 32, 10)");
    auto s = abre(60);
    EXPECT_EQ(linhas(s->QueryNF, {QStringLiteral("nfnum")}), "");
    EXPECT_EQ(linhas(s->QiPV, pedido), "");
    for (TQuery *q : {&s->QueryNFI, &s->QiPVI, &s->QHistPVI})
        EXPECT_FALSE(q->Active()) << q->Name().toStdString();
}

TEST_F(FichaClienteVisita, PurchaseFiguresLeaveOutWhatIsCancelledPaidOrNotASale)
{
    auto v = abre();
    // Largest sale 300 (the 5000 is a return, the 999 cancelled); the
    // longest delay of a paid document 9 days; due and unpaid 100 + 30 (not
    // the cancelled 700 nor the 60 not yet due).
    EXPECT_EQ(v->EditMaiorCompra->Text(), "300,00");
    EXPECT_EQ(v->EditMaiorAtraso->Text(), "9");
    EXPECT_EQ(v->EditVencido->Text(), "130,00");

    // A customer with nothing: every figure blank.
    tdb.exec("insert into visitas (visitas_cod, visitas_cliparcod, visitas_cod_vendedor) values (60, 32, 10)");
    auto s = abre(60);
    EXPECT_TRUE(s->EditMaiorCompra->Text().isEmpty());
    EXPECT_TRUE(s->EditMaiorAtraso->Text().isEmpty());
    EXPECT_TRUE(s->EditVencido->Text().isEmpty());
}

TEST_F(FichaClienteVisita, RegisterPortfolioAndCreditFieldsEachWithItsName)
{
    tdb.exec(R"(
insert into ra (racod, rades) values (5, 'PECUARIA');
insert into loc (loccod, locdes) values (8, 'CENTRO');
insert into lp (lpcod, lpdes) values (2, 'LIVRO SUL');
insert into cliente_grupo (cg_codigo, cg_descricao) values (6, 'GRANDES');
update par set parcnpjcpf = '12345678901', parierg = 'ISENTO', parfan = 'BETA', parcel = '1699' where parcod = 31;
update cli set cliracod = 5, cliloccod = 8, clilpcod = 2, cli_cg_codigo = 6, clircaparcod = 10, clipromparcod = 9,
               clicontricms = 'N', clientsab = 'S', clidnasc = '1980-02-01', clilim = 1234.5,
               clilimdvenc = '2026-12-31', clibloq = 'S', clibloqd = '2026-03-01 10:00', clibloqobs = 'CHEQUE DEVOLVIDO'
         where cliparcod = 31;)");
    auto v = abre();
    const std::pair<const char *, const char *> casos[] = {
        {"EditIE", "ISENTO"},
        {"EditFantasia", "BETA"},
        {"EditCelular", "1699"},
        {"EditNascimento", "01/02/1980"},
        {"EditContribuinte", "Não"},
        {"EditSabado", "Sim"},
        {"EditRamo", "5 - PECUARIA"},
        {"EditLocalidade", "8 - CENTRO"},
        {"EditAreaVenda", "2 - CAPITAL"},
        {"EditLivro", "2 - LIVRO SUL"},
        {"EditGrupo", "6 - GRANDES"},
        // The seller is a representative; the promoter any partner.
        {"EditVendedorCli", "10 - BRUNO VENDEDOR"},
        {"EditPromotor", "9 - ANA OPERADORA"},
        {"EditUltimaCompra", "20/03/2026"},
        {"EditLimite", "1.234,50"},
        {"EditLimiteVencimento", "31/12/2026"},
        {"EditLimiteRegistro", ""},
        {"EditBloqueado", "Sim"},
        {"EditBloqueio", "01/03/2026"},
    };
    for (const auto &[nome, esperado] : casos) {
        const auto *e = v->findChild<TEdit *>(QLatin1String(nome));
        ASSERT_TRUE(e) << nome;
        EXPECT_EQ(e->Text(), QString::fromUtf8(esperado)) << nome;
    }
    EXPECT_EQ(v->EditDocumento->Text(), "123.456.789-01");
    EXPECT_EQ(v->MemoBloqueio->Text(), "CHEQUE DEVOLVIDO");
    // Another customer's visit shows none of it.
    auto p = abre(1);
    EXPECT_TRUE(p->findChild<TEdit *>(QStringLiteral("EditLimite"))->Text().isEmpty());
    EXPECT_TRUE(p->MemoBloqueio->Text().isEmpty());
}

TEST_F(FichaClienteVisita, TheVisitsOrderWithItsFiguresAndItemDiscounts)
{
    tdb.exec(R"(
update pv set pvfrete = 12.5, pv_seguro = 1, pvdprog = '2026-03-30', pvpedcli = 'PC-77' where pvcod = 500 and pvempparcod = 1;
insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvessegcod, pviqtde, pvi_qtde_bon, pvivv, pvivvate,
                 pvi_val_vendido) values
  (1, 500, 1, 7, 1, 10, 2, 50, 40, 40), (1, 500, 2, 8, 1, 3, null, 0, 20, 20), (2, 500, 1, 7, 1, 1, 0, 9, 9, 9);)");
    auto v = abre(1);
    EXPECT_EQ(v->EditValorPedido->Text(), "120,00");
    EXPECT_EQ(v->EditFretePedido->Text(), "12,50");
    EXPECT_EQ(v->EditSeguroPedido->Text(), "1,00");
    EXPECT_EQ(v->EditProgramado->Text(), "30/03/2026");
    EXPECT_EQ(v->EditPedidoCliente->Text(), "PC-77");
    // The current company's items only; discount and total only with a
    // table value, the bonus out of the quantity sold.
    EXPECT_EQ(linhas(v->QueryPVI, {QStringLiteral("pviprocod"), QStringLiteral("desconto"),
                                   QStringLiteral("valortotal"), QStringLiteral("qtde_vend")}),
              "7 20 400 8; 8   3");
    // A visit without order: every order field blank.
    auto s = abre(3);
    for (TEdit *e : {s->EditValorPedido, s->EditFretePedido, s->EditProgramado, s->EditPedidoCliente})
        EXPECT_TRUE(e->Text().isEmpty()) << e->Name().toStdString();
}

} // namespace
