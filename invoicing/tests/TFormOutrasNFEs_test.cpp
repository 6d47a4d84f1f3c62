// "Saída de Outras NFs" headless on the database, typed as a user types it:
// the draft slot (recovered or discarded by its own user only, told to any
// other, taken once by two workstations opening the screen at once), the
// item panel's rules, the save with its numbering, NF-e row, items and
// stock and batch movements in one transaction (a second workstation's
// batches waited for), the search, editing and duplication, the date
// questions and the separation map.

#include "invoicing/issue/TFormOutrasNFEs.h"
#include "invoicing/cancellation/EstornoCancelamento.h"

#include "core/GanchosImpressao.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "core/tests/ApoioBusca.h"
#include "invoicing/issue/ItensOutrasNFs.h"
#include "invoicing/issue/RascunhoOutrasNFs.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "invoicing/tests/ApoioOperacoes.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// On top of the invoicing world (company 10, user 101 ANA): a second user
// 102 BRUNO, both logged in to company 10; a customer abroad (53); the
// company's tax regime with the rule of NCM 10063021 inside SP (group 1,
// 18 %, CFOP 5102) and a price row for SP only, so customer 51 (RJ) finds
// no tax data; costs and IPI CST 50 on the stock rows; SAL (3) kept in two
// batches, the 12 units of 31 expiring first; a half packaging (103) of ARROZ;
// operation 250 OUTRAS SAIDAS (type OU, GC, moves stock) numbered by layout
// 41 (next number 101, series "1"), operation 251 (its layout given by each test); account 1
// and cost centre 7 of the operations.
const char *const kOutrasNFs = R"(
insert into par (parcod, pardes, parfan, parmuncod, parsit) values (102, 'BRUNO', 'BRUNO', 1, 'A');
insert into uf (ufsigla, ufdes) values ('EX', 'EXTERIOR') on conflict do nothing;
insert into mun (muncod, mundes, munufsigla) values (3, 'LISBOA', 'EX');
insert into par (parcod, pardes, parfan, parmuncod, parsit) values (53, 'IMPORTADORA LISBOA', 'LISBOA', 3, 'A');
insert into cli (cliparcod, clircaparcod, clicontricms, cliloccod, climuncodent) values (53, 60, 'N', 1, 3);
insert into usu (usuid, usulogin, usufunparcod) values (2, 'bruno', 102);
insert into usuonline (usuonlineempparcod, usuonlineusuparcod) values (10, 101), (10, 102);
insert into regtrib (regtribcod, regtribdes) values (1, 'NORMAL') on conflict do nothing;
update emp set empregtribcod = 1 where empparcod = 10;
update pro set proncm = '10063021', proref = 'R' || procod;
insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (1, 'SAO PAULO', 'SP', 10);
insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) values (1, 'SP', 'SP', '10063021', 1);
update gt set gtcstcod = '000' where gtcod = 1;
update est set estcustoreal = case estprocod when 1 then 2.5 when 2 then 4.5 else 2 end, estcstipicod = '50',
               estaliqipi = 0 where estempparcod = 10;
update est set estusacontrolelote = 'S' where estprocod = 3;
insert into lote (lotecod, lotedes, loteprocod, lotedtvenc) values (31, 'L31', 3, '2030-01-31'),
  (32, 'L32', 3, '2031-01-31');
insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde, estloteqtdepend) values
  (10, 3, 31, 12, 0), (10, 3, 32, 200, 0);
insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values (103, 1, 'A', 'MEIA', 'UN', 0.5);
insert into grupo_conta (gc_id, gc_descricao) values (1, 'RECEITAS');
insert into conta (conta_id, conta_descricao, conta_codigo, conta_gc_id, conta_status) values (1, 'VENDAS', '1.1', 1,
  'A');
update conf set conf_nivel_maximo_cc = 1, conf_usa_qtde_frac = 'N' where confempparcod = 10;
insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (7, 'COMERCIAL', 1);
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, opnf_cc_id,
                  opnfcfop, opnfgt, opnf_nao_mov_est, opnfestpend) values
  (250, 'OUTRAS SAIDAS', 'S', 'OU', 'NF', 'GC', 'A', 1, 7, 'N', 'N', 'N', 'N'),
  (251, 'SAIDA SEM NUMERO', 'S', 'OU', 'NF', 'GC', 'A', 1, 7, 'N', 'N', 'N', 'N');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 250, 41);
insert into forn (forparcod, fortforcod) values (60, 'TR');
insert into vei (veicod, veides, veiplaca, veiativo) values (4, 'FURGAO', 'ABC1D23', 'A');
)";

// What a workstation that opens the screen as user 102 is told.
const char *const kOcupada = "Existe uma nota sendo digitada nesta tela por ANA (101) na empresa MATRIZ (10)";

QString corpo(const kv::ShownDialog &d)
{
    return d.text.section(QLatin1Char('\n'), 1);
}

struct TelaOutrasNFs : ::testing::Test, kv::test::BancoDeTela {
    TFormOutrasNFEs *f = nullptr;
    // The search mode's caption is kept in the user's settings: a folder of
    // the test's own, so that no other run sharing the machine sees it.
    QTemporaryDir registro;

    TelaOutrasNFs()
        : kv::test::BancoDeTela(QString::fromLatin1(kv::test::kMundoFaturamento) + QLatin1Char('\n')
                                + QString::fromLatin1(kOutrasNFs))
    {
        kv::definirPastaRegistro(registro.path());
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
    }
    ~TelaOutrasNFs() override
    {
        fecha();
        kv::ExecutaRelatorioJasperHook = nullptr;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
        kv::definirPastaRegistro(QString());
    }
    // Opens the screen (a script installed by the caller answers what it asks).
    void abre()
    {
        f = new TFormOutrasNFEs;
        kv::test::showActive(f);
    }
    // Gone without closing, as a workstation that stopped: what it wrote stays.
    void fecha()
    {
        delete f;
        f = nullptr;
    }
    static void digita(QWidget *w, const QString &texto) { kv::test::Digita(w, texto); }
    // Focus to a control that runs nothing, so the focused one is left.
    void sai() const
    {
        f->DBEditNFVol->setFocus();
        QCoreApplication::processEvents();
    }
    // A new invoice to the partner by the operation.
    void novaNota(const QString &parceiro = QStringLiteral("50"), const QString &operacao = QStringLiteral("250"))
    {
        f->tbNovo->Click();
        digita(f->DBEditParCod, parceiro);
        digita(f->DBEditOpnfCod, operacao);
        sai();
    }
    // Types an item into the panel and presses Enter in the additional
    // information; a packaging picked when the product has several.
    void lanca(const QString &produto, const QString &qtde, const QString &valor = QString(), int embalagem = 0)
    {
        if (embalagem)
            f->Itens().Escolhe = [embalagem](const QString &, QStringList &linha) {
                linha = QStringList{QString(), QString::number(embalagem)};
                return true;
            };
        digita(f->Edit10, produto);
        // Leaving the code fills the packaging and goes to the value.
        f->EditValor->setFocus();
        QCoreApplication::processEvents();
        if (!valor.isEmpty())
            digita(f->EditValor, valor);
        digita(f->EditQtde, qtde);
        digita(f->EditInfAdc, QString());
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f->EditInfAdc);
    }
    QString nf(const QString &coluna, const QString &onde = QStringLiteral("nfcod > 0")) const
    {
        return noBanco(QStringLiteral("select %1 from nf where %2").arg(coluna, onde));
    }
    int codigo() const { return f->QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger(); }
    QString campo(const char *nome) const { return f->QueryNF.FieldByName(QString::fromLatin1(nome))->AsString(); }
    // The items on screen: product/packaging x quantity, in grid order.
    QString itens() const
    {
        QStringList l;
        TQuery &q = f->QueryNFI;
        for (q.First(); !q.Eof(); q.Next())
            l << q.FieldByName(QStringLiteral("nfiprocod"))->AsString() + u'/'
                     + q.FieldByName(QStringLiteral("nfiuvecod"))->AsString() + u'x'
                     + q.FieldByName(QStringLiteral("nfiqtde"))->AsDecimal().format(u"0.##");
        return l.join(u' ');
    }
    bool editando() const { return f->QueryNF.State() == dsInsert || f->QueryNF.State() == dsEdit; }
    // Types an invoice of two items and leaves it in the draft slot.
    void deixaRascunho()
    {
        abre();
        novaNota();
        lanca(QStringLiteral("2"), QStringLiteral("3"));
        lanca(QStringLiteral("3"), QStringLiteral("2"));
        ASSERT_EQ(noBanco("select count(*) from nfi where nfinfcod = 0"), "2");
        fecha();
    }
};

// --- the draft slot

TEST_F(TelaOutrasNFs, TheDraftIsOfferedToItsUserWhoRecoversAndSavesIt)
{
    deixaRascunho();
    kv::ModalScript script;
    script.press("&Sim");
    abre();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.shown()[0]), "Existe uma nota sendo digitada, deseja recuperar?");
    EXPECT_EQ(codigo(), 0);
    EXPECT_EQ(itens(), "2/201x3 3/301x2");
    EXPECT_TRUE(f->tbEditar->isEnabled());
    EXPECT_TRUE(f->Caption().contains("[ANA]")) << f->Caption().toStdString();

    f->tbEditar->Click();
    EXPECT_TRUE(editando());
    // "Novo" while the draft is kept goes on with it.
    f->tbNovo->Click();
    EXPECT_EQ(codigo(), 0);
    lanca(QStringLiteral("1"), QStringLiteral("1"), QString(), 101);
    EXPECT_EQ(noBanco("select count(*) from nfi where nfinfcod = 0"), "3");
    script.press("&OK");
    f->tbGravar->Click();
    EXPECT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
    EXPECT_EQ(nf("nfnum || '/' || nfserie"), "101/1");
    EXPECT_EQ(noBanco("select nfenfnum || '/' || nfenfserie || '/' || nfenfparcod from nfe"), "101/1/50");
    // Nothing is left under the draft code; the items moved with the header.
    EXPECT_EQ(noBanco("select count(*) from nf where nfcod = 0"), "0");
    EXPECT_EQ(noBanco("select string_agg(nfiseq || ':' || nfiprocod || ':' || nfinfnum, ' ' order by nfiseq) from nfi "
                      "where nfinfcod = (select nfcod from nf where nfcod > 0)"),
              "1:2:101 2:3:101 3:1:101");
}

TEST_F(TelaOutrasNFs, NoFromTheDraftsUserDeletesItAndLeavesAUsableForm)
{
    deixaRascunho();
    kv::ModalScript script;
    script.press("&Não");
    abre();
    EXPECT_EQ(noBanco("select (select count(*) from nf where nfcod = 0) + (select count(*) from nfi where nfinfcod = 0)"),
              "0");
    EXPECT_FALSE(f->QueryNF.Active() && !f->QueryNF.IsEmpty());
    novaNota();
    EXPECT_TRUE(editando());
    EXPECT_EQ(f->EditParDes->Text(), "MERCADO AZUL");
    lanca(QStringLiteral("2"), QStringLiteral("1"));
    EXPECT_EQ(itens(), "2/201x1");
    EXPECT_EQ(script.remaining(), 0);
}

TEST_F(TelaOutrasNFs, ClosingWhileTypingAsksAndNoDiscardsTheDraftAndFreesTheSlot)
{
    abre();
    novaNota();
    lanca(QStringLiteral("2"), QStringLiteral("1"));
    kv::ModalScript script;
    script.press("&Cancelar");
    f->Close();
    EXPECT_EQ(corpo(script.last()), "Deseja salvar alterações antes de sair?");
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(editando());
    EXPECT_EQ(noBanco("select count(*) from nfi where nfinfcod = 0"), "1");

    script.press("&Não");
    f->Close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(noBanco("select (select count(*) from nf) + (select count(*) from nfi) + (select count(*) from "
                      "nfrascunho)"),
              "0");
}

TEST_F(TelaOutrasNFs, AnotherUserIsToldWhoTypesAndNothingIsDeleted)
{
    deixaRascunho();
    CodigoUsuario = 102;
    LoginUsuario = QStringLiteral("bruno");
    kv::ModalScript script;
    script.press("&OK").press("&OK");
    abre();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(corpo(script.shown()[0]).startsWith(kOcupada)) << corpo(script.shown()[0]).toStdString();
    EXPECT_FALSE(f->VagaRascunho());
    EXPECT_TRUE(f->QueryNF.IsEmpty());
    // Nor can he start an invoice into the same slot.
    f->tbNovo->Click();
    EXPECT_FALSE(editando());
    EXPECT_TRUE(corpo(script.last()).startsWith(kOcupada));
    // Nor find it among the invoices.
    int listadas = -1;
    script.answer(apoiobusca::olhaECancela(
        [&](kv::FormBusca &busca) { listadas = busca.DBGridB->DataSource()->DataSet()->RecordCount(); }));
    f->tbSelecionar->Click();
    EXPECT_EQ(listadas, 0);
    EXPECT_TRUE(f->QueryNF.IsEmpty());
    fecha();
    EXPECT_EQ(noBanco("select count(*) || '/' || (select count(*) from nfi where nfinfcod = 0) from nf where nfcod = 0"),
              "1/2");

    // His own user gets it back.
    CodigoUsuario = 101;
    LoginUsuario = QStringLiteral("ana");
    script.press("&Sim");
    abre();
    EXPECT_EQ(itens(), "2/201x3 3/301x2");
}

TEST_F(TelaOutrasNFs, TwoWorkstationsOpeningAtOnceTakeTheSlotOnce)
{
    // The other workstation (BRUNO) takes the slot in a transaction still
    // open when this one opens the screen: this one waits for it, then is
    // told.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    vuzov = &outra;
    const bool dele = kv::TomaRascunho(102, 10);
    vuzov = &db;
    ASSERT_TRUE(dele);
    bool esperou = false;
    std::thread confirma([&] {
        kv::test::EsperaConexoesEsperando(tdb, 1);
        esperou = kv::test::ConexoesEsperando(tdb) == 1;
        outra.Commit();
    });
    kv::ModalScript script;
    script.press("&OK");
    abre();
    confirma.join();
    EXPECT_TRUE(esperou);
    EXPECT_FALSE(f->VagaRascunho());
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(corpo(script.shown()[0]).startsWith("Existe uma nota sendo digitada nesta tela por BRUNO (102)"))
        << corpo(script.shown()[0]).toStdString();
    EXPECT_EQ(noBanco("select nfrasusuparcod from nfrascunho"), "102");

    // Once he closes the screen without a draft, the slot is free again.
    vuzov = &outra;
    kv::LiberaRascunho(102, 10);
    vuzov = &db;
    fecha();
    abre();
    EXPECT_TRUE(f->VagaRascunho());
    EXPECT_EQ(script.remaining(), 0);
}

// --- the items

TEST_F(TelaOutrasNFs, ThePanelSuggestsTheTaxesAndRecomputesThePautaOnLeavingIt)
{
    tdb.exec("update est set estvlpautaicms = 10 where estprocod = 2 and estempparcod = 10");
    abre();
    novaNota();
    digita(f->Edit10, QStringLiteral("2"));
    sai();
    EXPECT_EQ(f->EditProDes->Text(), "FEIJAO");
    EXPECT_EQ(f->EditUveDes->Text(), "FD 10");
    EXPECT_EQ(f->EditValor->Text(), "4,50");
    digita(f->EditQtde, QStringLiteral("5"));
    digita(f->EditPautaICMS, QStringLiteral("10"));
    // Left the quantity: the group's CFOP, CST and rate, base 5 x 10.
    EXPECT_EQ(f->EditCFOP->Text(), "5102");
    EXPECT_EQ(f->EditCST->Text(), "000");
    EXPECT_EQ(f->EditBCICMS->Text(), "50,00");
    EXPECT_EQ(f->EditVLICMS->Text(), "9,00");
    EXPECT_EQ(f->EditCSTIPI->Text(), "50");
    // Left for another field of the panel: the pauta recomputed.
    f->EditInfAdc->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->EditVLICMS->Text(), "0,50");
    // Leaving the panel drops the item that was not added.
    sai();
    for (TEdit *e : {f->Edit10, f->EditProDes, f->EditQtde, f->EditPautaICMS, f->EditVLICMS})
        EXPECT_EQ(e->Text(), "") << e->Name().toStdString();
}

TEST_F(TelaOutrasNFs, AnItemIsCheckedReplacedByItsPackagingAndTotalled)
{
    abre();
    novaNota();
    kv::ModalScript script;
    // Whole quantities only in this company.
    script.press("&OK");
    lanca(QStringLiteral("2"), QStringLiteral("1,5"));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(corpo(script.shown()[0]).startsWith("O sistema está configurado para utilizar somente quantidades "
                                                    "inteiras."));
    EXPECT_TRUE(f->QueryNFI.IsEmpty());
    EXPECT_EQ(f->EditQtde->Text(), "1,5");

    digita(f->EditQtde, QStringLiteral("2"));
    digita(f->EditInfAdc, QString());
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f->EditInfAdc);
    EXPECT_EQ(itens(), "2/201x2");
    // FD 10 at 4,50: 90,00 and its ICMS at 18 %.
    EXPECT_EQ(campo("nfvlpro"), "90");
    EXPECT_EQ(campo("nfvlicms"), "16,2");

    // The same product and packaging again replaces the item: Alterar.
    script.press("&Alterar");
    lanca(QStringLiteral("2"), QStringLiteral("3"));
    EXPECT_EQ(itens(), "2/201x3");
    EXPECT_EQ(campo("nfvlpro"), "135");
    EXPECT_EQ(campo("nfbcicms"), "135");
    EXPECT_EQ(f->StatusBar1->Panels(3)->Text(), "Qtde. Itens: 1");
    EXPECT_EQ(f->StatusBar1->Panels(4)->Text(), "Valor Total: 135,00");

    // Another packaging of a product is another item; half a unit counts
    // no cost in the total (the multiplier as a whole number) while the
    // item's value keeps its half.
    lanca(QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("3,00"), 103);
    lanca(QStringLiteral("1"), QStringLiteral("1"), QString(), 101);
    EXPECT_EQ(itens(), "2/201x3 1/103x4 1/101x1");
    ASSERT_TRUE(f->QueryNFI.Locate(QStringLiteral("nfiuvecod"), 103));
    EXPECT_EQ(f->QueryNFI.FieldByName(QStringLiteral("valorTotal"))->AsDecimal(), kv::Decimal());
    EXPECT_EQ(f->QueryNFI.FieldByName(QStringLiteral("nfivl"))->AsString(), "6");
    // 135 + 6 + CX 12 at 2,50 = 30.
    EXPECT_EQ(campo("nfvlpro"), "171");
    EXPECT_EQ(f->StatusBar1->Panels(4)->Text(), "Valor Total: 165,00");
    // Every item went to the draft with the header.
    EXPECT_EQ(noBanco("select count(*) || ' ' || (select nfvlpro from nf where nfcod = 0) from nfi where nfinfcod = 0"),
              "3 171");

    // Excluir takes the item and its share of the totals away.
    script.press("&Excluir").press("&Sim");
    digita(f->Edit10, QStringLiteral("2"));
    sai();
    EXPECT_EQ(itens(), "1/103x4 1/101x1");
    EXPECT_EQ(campo("nfvlpro"), "36");
    EXPECT_EQ(script.remaining(), 0);
}

TEST_F(TelaOutrasNFs, TheProductIsFoundByTheSearchModeWhoseCaptionIsKeptPerUser)
{
    tdb.exec("update uve set uvecodbar = '7890000000301' where uvecod = 301");
    const QString anterior = LeRegistro(QStringLiteral("nf_bbpro_Caption"));
    GravaRegistro(QStringLiteral("nf_bbpro_Caption"), QStringLiteral("Ref."));
    abre();
    EXPECT_EQ(f->bbPro->Caption(), "Ref.");
    novaNota();
    const struct {
        const char *digitado, *produto, *embalagem, *modoSeguinte;
    } casos[] = {{"R2", "2", "FD 10", "C.B."}, {"7890000000301", "3", "CX 6", "Pro."}, {"1", "1", "", "Ref."}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        // Product 1 has three packagings: the search lists them, cancelled.
        f->Itens().Escolhe = [](const QString &, QStringList &) { return false; };
        digita(f->Edit10, QString::fromLatin1(c.digitado));
        sai();
        EXPECT_EQ(f->Edit10->Text(), c.produto);
        EXPECT_EQ(f->EditUveDes->Text(), c.embalagem);
        f->bbseta->Click();
        EXPECT_EQ(f->bbPro->Caption(), c.modoSeguinte);
    }
    // Without a packaging the item cannot be added.
    kv::ModalScript script;
    script.press("&OK");
    digita(f->EditQtde, QStringLiteral("1"));
    digita(f->EditCSTIPI, QStringLiteral("50"));
    digita(f->EditInfAdc, QString());
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f->EditInfAdc);
    EXPECT_EQ(corpo(script.last()), "O multiplicador do item deve ser maior que zero!");
    EXPECT_TRUE(f->QueryNFI.IsEmpty());
    fecha();
    EXPECT_EQ(LeRegistro(QStringLiteral("nf_bbpro_Caption")), "Ref.");
    GravaRegistro(QStringLiteral("nf_bbpro_Caption"), anterior);
}

TEST_F(TelaOutrasNFs, TheAvailableQuantityShownFollowsTheOperationType)
{
    tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtdepend', 30) from est where estprocod = 2 and estempparcod = 10");
    const struct {
        const char *tipo, *disponivel;
    } casos[] = {{"AV", "1000"}, {"RM", "30"}, {"OU", "97"}};
    abre();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo);
        tdb.exec(QStringLiteral("update opnf set opnftopnfcod = '%1' where opnfcod = 250").arg(QLatin1String(c.tipo)));
        if (editando())
            f->QueryNF.Cancel();
        novaNota();
        digita(f->Edit10, QStringLiteral("2"));
        sai();
        EXPECT_EQ(f->EditQtdeDisp->Text(), c.disponivel);
    }
}

TEST_F(TelaOutrasNFs, AProductWithoutTaxDataForThePartnersStateIsRefused)
{
    abre();
    novaNota(QStringLiteral("51"));
    kv::ModalScript script;
    script.press("&OK");
    digita(f->Edit10, QStringLiteral("2"));
    digita(f->EditValor, QStringLiteral("4,50"));
    digita(f->EditQtde, QStringLiteral("1"));
    digita(f->EditCSTIPI, QStringLiteral("50"));
    digita(f->EditInfAdc, QString());
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f->EditInfAdc);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(corpo(script.shown()[0]), "Não foi possível encontrar dados de tributação para esse produto!");
    // No suggestion either.
    EXPECT_EQ(f->EditCFOP->Text(), "");
    EXPECT_TRUE(f->QueryNFI.IsEmpty());
    EXPECT_EQ(noBanco("select count(*) from nf"), "0");
}

TEST_F(TelaOutrasNFs, TheOperationAndThePartnerStayWhileItemsExistAndAPartnerAbroadOpensTheExitPlace)
{
    abre();
    novaNota(QStringLiteral("53"));
    EXPECT_TRUE(f->EditUF->isEnabled());
    digita(f->DBEditParCod, QStringLiteral("50"));
    sai();
    EXPECT_FALSE(f->EditUF->isEnabled());
    digita(f->DBEditOpnfCod, QStringLiteral("250"));
    sai();
    EXPECT_EQ(f->EditContaCod->Text(), "1");
    EXPECT_EQ(f->EditCentroCustoDes->Text(), "COMERCIAL");
    EXPECT_EQ(f->cbModelo->Text(), "55 - NFe");
    lanca(QStringLiteral("2"), QStringLiteral("1"));
    ASSERT_FALSE(f->QueryNFI.IsEmpty());

    kv::ModalScript script;
    script.press("&OK").press("&OK");
    f->bbOpNF->Click();
    EXPECT_EQ(corpo(script.shown().at(0)), "A Operação não pode ser alterada quando se tem item lançado.");
    digita(f->DBEditParCod, QStringLiteral("52"));
    sai();
    EXPECT_EQ(corpo(script.shown().at(1)), "O Parceiro não pode ser alterado quando se tem item lançado!");
    EXPECT_EQ(campo("nfparcod"), "50");
    EXPECT_EQ(campo("nfopnfcod"), "250");
}

// --- the save

TEST_F(TelaOutrasNFs, ASaveMovesTheStockOfEachItemOnlyWhenTheOperationSaysSo)
{
    const struct {
        const char *naoMovimenta, *pendente;
        int movimentos, lotes, pendentes;
    } casos[] = {{"'N'", "'N'", 3, 2, 0}, {"'S'", "'S'", 0, 0, 0}, {"null", "'N'", 0, 0, 0}, {"'N'", "'S'", 3, 1, 3}};
    abre();
    kv::ModalScript script;
    int numero = 101;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.naoMovimenta);
        tdb.exec(QStringLiteral("update opnf set opnf_nao_mov_est = %1, opnfestpend = %2 where opnfcod = 250")
                     .arg(QLatin1String(c.naoMovimenta), QLatin1String(c.pendente)));
        novaNota();
        lanca(QStringLiteral("1"), QStringLiteral("2"), QString(), 101);
        lanca(QStringLiteral("2"), QStringLiteral("3"));
        // 15 boxes of 6 SAL: the 12 units of batch 31 first, then 78 of 32
        // (the last invoice finds 31 empty).
        lanca(QStringLiteral("3"), QStringLiteral("15"), QStringLiteral("2,00"));
        script.press("&OK");
        f->tbGravar->Click();
        ASSERT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
        const QString cod = QString::number(codigo());
        EXPECT_GT(codigo(), 0);
        EXPECT_EQ(nf("nfnum || '/' || nfserie || '/' || nfsta || '/' || nftipoemissao || '/' || nfmodelo || '/' || "
                     "nfparcod || '/' || nfvlpro",
                     "nfcod = " + cod),
                  QStringLiteral("%1/1/FT/P/55/50/375").arg(numero));
        EXPECT_EQ(noBanco("select nfenfnum || '/' || nfenfserie || '/' || nfenfparcod || '/' || nfenfempparcod || '/' "
                          "|| nfecadusuparcod from nfe where nfenfcod = "
                          + cod),
                  QStringLiteral("%1/1/50/10/101").arg(numero));
        EXPECT_EQ(noBanco("select string_agg(nfiseq || ':' || nfiprocod || ':' || nfinfnum || ':' || nfinfserie, ' ' "
                          "order by nfiseq) from nfi where nfinfcod = "
                          + cod),
                  QStringLiteral("1:1:%1:1 2:2:%1:1 3:3:%1:1").arg(numero));
        EXPECT_EQ(noBanco("select count(*) from estmv where estmvdoccod = " + cod).toInt(), c.movimentos);
        EXPECT_EQ(noBanco("select count(*) from estlotemv where estlotemvdoccod = " + cod).toInt(), c.lotes);
        EXPECT_EQ(noBanco("select count(*) from nfilote where nfilotenfcod = " + cod).toInt(), c.lotes);
        EXPECT_EQ(noBanco("select count(*) from estpendmv where estpendmvdoccod = " + cod).toInt(), c.pendentes);
        ++numero;
    }
    // The movements of the first and the last invoice: out of stock in
    // packagings times their multiplier, the batches earliest expiry first.
    EXPECT_EQ(noBanco("select string_agg(estprocod || ':' || trim_scale(estqtde), ' ' order by estprocod) from est "
                      "where estempparcod = 10"),
              "1:1152 2:940 3:420");
    EXPECT_EQ(noBanco("select string_agg(estlotelotecod || ':' || trim_scale(estloteqtde), ' ' order by "
                      "estlotelotecod) from estlote"),
              "31:0 32:32");
    EXPECT_EQ(noBanco("select string_agg(nfilotelotecod || ':' || trim_scale(nfiloteqtde) || ':' || nfilotenfnum, ' ' "
                      "order by nfilotenfnum, nfilotelotecod) from nfilote"),
              "31:2:101 32:13:101 32:15:104");
    EXPECT_EQ(noBanco("select string_agg(distinct estmvhistorico || '|' || estmvrotina, ' ') from estmv"),
              "SAIDA DE OUTRAS NFES|SAÍDA DE OUTRAS NF's [v26.07.01.02]");
}

// Stock less what its movements add up to, per product: the same at every
// step when nothing moves stock without a movement saying so.
const char *const kEstoqueSemMovimentos = R"(
select string_agg(e.estprocod || ':' || trim_scale(e.estqtde - coalesce(m.g, 0)) || '/'
                  || trim_scale(e.estqtdecont - coalesce(m.c, 0)), ' ' order by e.estprocod)
  from est e
  left join (select estmvprocod,
                    sum(case when estmvesp in ('G', 'GC') then f_estmv_delta(estmvnatcod, estmvqtde, estmvuvemult) end) g,
                    sum(case when estmvesp in ('C', 'GC') then f_estmv_delta(estmvnatcod, estmvqtde, estmvuvemult) end) c
               from estmv where estmvempparcod = 10 group by estmvprocod) m on m.estmvprocod = e.estprocod
 where e.estempparcod = 10)";

TEST_F(TelaOutrasNFs, ACancellationGivesBackWhatTheInvoiceMovedAndItsReversalTakesItAgain)
{
    // 2 boxes of 12 ARROZ and 3 bundles of 10 FEIJAO, on an operation that
    // moves stock ('N') and on two that do not.
    const struct {
        const char *naoMovimenta;
        int arroz, feijao; // units out of stock while the invoice lives
    } casos[] = {{"'S'", 0, 0}, {"null", 0, 0}, {"'N'", 24, 30}};
    abre();
    kv::ModalScript script;
    const QString base = noBanco(kEstoqueSemMovimentos);
    const auto estoque = [&] {
        return noBanco("select string_agg(trim_scale(estqtde) || '/' || trim_scale(estqtdecont), ' ' order by "
                       "estprocod) from est where estempparcod = 10 and estprocod in (1, 2)");
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.naoMovimenta);
        tdb.exec(QStringLiteral("update opnf set opnf_nao_mov_est = %1 where opnfcod = 250")
                     .arg(QLatin1String(c.naoMovimenta)));
        const QStringList antes = estoque().split(' ');
        const auto menos = [&](int i, int unidades) {
            const int v = antes.at(i).section('/', 0, 0).toInt() - unidades;
            return QStringLiteral("%1/%1").arg(v);
        };
        const QString vivo = menos(0, c.arroz) + ' ' + menos(1, c.feijao);
        novaNota();
        lanca(QStringLiteral("1"), QStringLiteral("2"), QString(), 101);
        lanca(QStringLiteral("2"), QStringLiteral("3"));
        script.press("&OK");
        f->tbGravar->Click();
        ASSERT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
        const int nota = codigo();
        EXPECT_EQ(estoque(), vivo);
        EXPECT_EQ(noBanco(kEstoqueSemMovimentos), base);

        ExecutaSQL(QStringLiteral("select f_cancelar_nf(:0, 101)"), nota);
        EXPECT_EQ(estoque(), antes.join(' '));
        EXPECT_EQ(noBanco(kEstoqueSemMovimentos), base);

        kv::EstornaCancelamentoNF(nota, QStringLiteral("ESTORNO"));
        EXPECT_EQ(estoque(), vivo);
        EXPECT_EQ(noBanco(kEstoqueSemMovimentos), base);

        // Cancelled again, it gives back once more exactly what it took.
        ExecutaSQL(QStringLiteral("select f_cancelar_nf(:0, 101)"), nota);
        EXPECT_EQ(estoque(), antes.join(' '));
        EXPECT_EQ(noBanco(kEstoqueSemMovimentos), base);
    }
}

TEST_F(TelaOutrasNFs, ASaveWithoutNumberWritesNothingAndTheNextSaveNumbersIt)
{
    // Operation 251 is printed by layout 43, which has no sequence yet.
    tdb.exec("insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 251, 43)");
    abre();
    novaNota(QStringLiteral("50"), QStringLiteral("251"));
    lanca(QStringLiteral("2"), QStringLiteral("1"));
    kv::ModalScript script;
    script.press("&OK");
    f->tbGravar->Click();
    EXPECT_EQ(corpo(script.last()), "Não foi encontrado um número de nota para a operação :251");
    EXPECT_EQ(noBanco("select count(*) from nf where nfcod <> 0"), "0");
    EXPECT_EQ(noBanco("select count(*) from estmv"), "0");
    EXPECT_TRUE(editando());

    tdb.exec("insert into el (elempparcod, ellaycod, elseq, elserie) values (10, 43, 500, '3')");
    script.press("&OK");
    f->tbGravar->Click();
    EXPECT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
    EXPECT_EQ(nf("nfnum || '/' || nfserie || '/' || nfopnfcod"), "501/3/251");
    EXPECT_EQ(noBanco("select nfenfnum from nfe where nfenfcod = " + QString::number(codigo())), "501");
    EXPECT_EQ(noBanco("select count(*) from estmv"), "1");
}

TEST_F(TelaOutrasNFs, AFailingMovementRollsTheWholeSaveBackAndItSavesAgain)
{
    tdb.exec(R"(create function tst_falha() returns trigger language plpgsql as $$
begin raise exception 'lote bloqueado para teste'; end $$;
create trigger tst_falha before insert on estlotemv for each row execute function tst_falha();)");
    abre();
    novaNota();
    lanca(QStringLiteral("2"), QStringLiteral("3"));
    lanca(QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("2,00"));
    kv::ModalScript script;
    script.press("&OK");
    f->tbGravar->Click();
    EXPECT_TRUE(corpo(script.last()).contains("lote bloqueado para teste")) << corpo(script.last()).toStdString();
    EXPECT_EQ(noBanco("select (select count(*) from nf where nfcod > 0) || ' ' || (select count(*) from estmv) || ' ' "
                      "|| (select count(*) from nfilote) || ' ' || (select count(*) from nfe where nfenfcod > 0)"),
              "0 0 0 0");
    EXPECT_EQ(noBanco("select trim_scale(estqtde) from est where estprocod = 2 and estempparcod = 10"), "1000");
    EXPECT_TRUE(editando());
    // The number went back with the rollback: none on screen, none taken.
    EXPECT_EQ(campo("nfnum"), "0");
    EXPECT_EQ(noBanco("select elseq from el where elempparcod = 10 and ellaycod = 41"), "100");

    tdb.exec("drop trigger tst_falha on estlotemv");
    script.press("&OK");
    f->tbGravar->Click();
    EXPECT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
    // The save that goes through takes the number: no gap.
    EXPECT_EQ(nf("nfnum"), "101");
    EXPECT_EQ(campo("nfnum"), "101");
    EXPECT_EQ(noBanco("select elseq from el where elempparcod = 10 and ellaycod = 41"), "101");
    EXPECT_EQ(noBanco("select count(*) from estmv"), "2");
    // Two boxes from each batch, chosen once.
    EXPECT_EQ(noBanco("select count(*) || ':' || trim_scale(sum(nfiloteqtde)) from nfilote"), "2:4");
    EXPECT_EQ(noBanco("select trim_scale(estqtde) from est where estprocod = 2 and estempparcod = 10"), "970");
}

// An edit moves the stock by what changed against the stored items: an
// item added in an edit whose first save failed still leaves stock on the
// save that goes through; a changed quantity moves the difference, a
// removed item comes back, its batches with it.
TEST_F(TelaOutrasNFs, AnEditMovesTheStockByTheDifferenceFromTheStoredItems)
{
    const QString estoque = "select string_agg(estprocod || ':' || trim_scale(estqtde), ' ' order by estprocod) "
                            "from est where estempparcod = 10";
    const QString lotes = "select string_agg(estlotelotecod || ':' || trim_scale(estloteqtde), ' ' order by "
                          "estlotelotecod) from estlote";
    abre();
    novaNota();
    lanca(QStringLiteral("2"), QStringLiteral("3"));
    kv::ModalScript script;
    script.press("&OK");
    f->tbGravar->Click();
    ASSERT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
    EXPECT_EQ(noBanco(estoque), "1:1200 2:970 3:600");

    // Added in an edit: the first save fails, the second moves it.
    f->tbEditar->Click();
    lanca(QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("2,00"));
    tdb.exec(R"(create function tst_falha() returns trigger language plpgsql as $$
begin raise exception 'estoque bloqueado para teste'; end $$;
create trigger tst_falha before insert on estmv for each row execute function tst_falha();)");
    script.press("&OK");
    f->tbGravar->Click();
    EXPECT_TRUE(corpo(script.last()).contains("estoque bloqueado para teste")) << corpo(script.last()).toStdString();
    EXPECT_EQ(noBanco(estoque), "1:1200 2:970 3:600");
    tdb.exec("drop trigger tst_falha on estmv");
    script.press("&OK");
    f->tbGravar->Click();
    ASSERT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
    // 4 boxes of 6 SAL: 12 units of batch 31, 12 of 32.
    EXPECT_EQ(noBanco(estoque), "1:1200 2:970 3:576");
    EXPECT_EQ(noBanco(lotes), "31:0 32:188");

    // FEIJAO from 3 to 5 bundles, SAL removed.
    f->tbEditar->Click();
    TQuery &itens = f->QueryNFI;
    for (itens.First(); !itens.Eof();) {
        if (itens.FieldByName(QStringLiteral("nfiprocod"))->AsInteger() == 3) {
            itens.Delete();
            continue;
        }
        itens.Edit();
        itens.FieldByName(QStringLiteral("nfiqtde"))->SetAsInteger(5);
        itens.Post();
        itens.Next();
    }
    script.press("&OK");
    f->tbGravar->Click();
    ASSERT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
    EXPECT_EQ(noBanco(estoque), "1:1200 2:950 3:600");
    EXPECT_EQ(noBanco(lotes), "31:12 32:200");
    EXPECT_EQ(noBanco("select count(*) from nfilote"), "0");
}

// An invoice found by the search is edited here only while it may still be
// written: not once the tax authority has it (a key given, a protocol) or
// it is cancelled, not in another company than its own, not when it came
// from an order or another routine moved its stock. Each is refused at
// "Editar" and nothing changes; one that becomes so on another workstation
// after "Editar" is refused by the save, which writes nothing and can be
// done again once the invoice may be written.
TEST_F(TelaOutrasNFs, AnInvoiceIsEditedOnlyWhileItMayStillBeWrittenInItsCompanyAndRoutine)
{
    tdb.exec("update conf set conf_usa_nfe = 'S' where confempparcod = 10");
    abre();
    novaNota();
    lanca(QStringLiteral("2"), QStringLiteral("3"));
    kv::ModalScript script;
    script.press("&OK");
    f->tbGravar->Click();
    ASSERT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
    const QString gravada = QString::number(codigo());
    const QString nota = "select nfempparcod || '/' || trim_scale(coalesce(nfvol, 0)) || '/' || (select string_agg(nfiprocod || "
                         "'x' || trim_scale(nfiqtde), ' ') from nfi where nfinfcod = nfcod) || '/' || (select "
                         "trim_scale(estqtde) from est where estprocod = 2 and estempparcod = 10) from nf where nfcod = "
                         + gravada;
    const QString guardada = noBanco(nota);
    ASSERT_EQ(guardada, "10/0/2x3/970");

    // What is undone after each case is undone in nf too, which keeps the
    // key and the protocol as well and gives them back to nfe on its next
    // change.
    const struct {
        const char *preparo, *desfaz, *aviso;
    } casos[] = {
        {"update nfe set nfechave = 'NFe35240510000000000010550010000001011000001010' where nfenfcod = %1",
         "update nf set nfnfechave = null where nfcod = %1; update nfe set nfechave = null where nfenfcod = %1",
         "Não é possível alterar a nota.\nEssa nota já foi enviada para receita."},
        {"update nfe set nfechave_fsda = 'NFe35240510000000000010550010000001011000001010' where nfenfcod = %1",
         "update nfe set nfechave_fsda = null where nfenfcod = %1", "Não é possível alterar a nota.\nEssa nota já foi enviada para receita."},
        {"update nfe set nfe_infprot_nprot = '135240000000001' where nfenfcod = %1",
         "update nf set nfs_ws_retorno_infprot_nprot = null where nfcod = %1; update nfe set nfe_infprot_nprot = null "
         "where nfenfcod = %1",
         "Não é possível alterar a nota.\nEssa nota já foi enviada para receita."},
        {"update nf set nfsta = 'EX' where nfcod = %1", "update nf set nfsta = 'FT' where nfcod = %1",
         "Não é possível alterar a nota.\nEssa nota está cancelada."},
        {"update nf set nfempparcod = 11 where nfcod = %1", "update nf set nfempparcod = 10 where nfcod = %1",
         "Essa nota é da empresa 11: só pode ser alterada nela."},
        {"update nf set nfpvcod = 700 where nfcod = %1", "update nf set nfpvcod = null where nfcod = %1",
         "Essa nota não foi lançada nesta rotina: só pode ser alterada na rotina que a lançou."},
        {"insert into estmv (estmvempparcod, estmvprocod, estmvnatcod, estmvqtde, estmvrotina, estmvnfcod) select 10, "
         "2, 'S', 3, 'Faturamento', %1",
         "delete from estmv where estmvrotina = 'Faturamento' and estmvnfcod = %1",
         "Essa nota não foi lançada nesta rotina: só pode ser alterada na rotina que a lançou."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.preparo);
        tdb.exec(QString::fromUtf8(c.preparo).arg(gravada));
        script.press("&OK");
        f->tbEditar->Click();
        EXPECT_EQ(corpo(script.last()), QString::fromUtf8(c.aviso));
        EXPECT_FALSE(editando());
        tdb.exec(QString::fromUtf8(c.desfaz).arg(gravada));
        EXPECT_EQ(noBanco(nota), guardada);
    }

    // Allowed, then transmitted by another workstation before the save.
    f->tbEditar->Click();
    ASSERT_TRUE(editando());
    digita(f->DBEditNFVol, QStringLiteral("4"));
    sai();
    tdb.exec("update nfe set nfe_infprot_nprot = '135240000000001' where nfenfcod = " + gravada);
    script.press("&OK");
    f->tbGravar->Click();
    EXPECT_EQ(corpo(script.last()), "Não é possível alterar a nota.\nEssa nota já foi enviada para receita.");
    EXPECT_EQ(noBanco(nota), guardada);
    EXPECT_TRUE(editando());
    EXPECT_EQ(f->DBEditNFVol->Text(), "4");
    // Its protocol was another invoice's: saved again, it goes through.
    tdb.exec(QStringLiteral("update nf set nfs_ws_retorno_infprot_nprot = null where nfcod = %1; update nfe set "
                            "nfe_infprot_nprot = null where nfenfcod = %1")
                 .arg(gravada));
    script.press("&OK");
    f->tbGravar->Click();
    ASSERT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
    EXPECT_EQ(noBanco(nota), "10/4/2x3/970");
}

// Items typed into a stored invoice are written by its save: leaving the
// edit without saving leaves the invoice, its items and its stock as they
// were.
TEST_F(TelaOutrasNFs, AnEditLeftWithoutSavingLeavesTheStoredInvoiceAsItWas)
{
    abre();
    novaNota();
    lanca(QStringLiteral("2"), QStringLiteral("3"));
    kv::ModalScript script;
    script.press("&OK");
    f->tbGravar->Click();
    ASSERT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
    const QString nota = QStringLiteral("select (select string_agg(nfiprocod || 'x' || trim_scale(nfiqtde), ' ' order by "
                                        "nfiprocod) from nfi where nfinfcod = %1) || '/' || (select "
                                        "string_agg(estprocod || ':' || trim_scale(estqtde), ' ' order by estprocod) "
                                        "from est where estempparcod = 10)")
                             .arg(codigo());
    const QString guardada = noBanco(nota);
    ASSERT_EQ(guardada, "2x3/1:1200 2:970 3:600");

    f->tbEditar->Click();
    lanca(QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("2,00"));
    EXPECT_EQ(itens(), "2/201x3 3/301x4");
    EXPECT_EQ(noBanco(nota), guardada);
    script.press("&Não");
    f->Close();
    EXPECT_EQ(corpo(script.last()), "Deseja salvar alterações antes de sair?");
    EXPECT_EQ(noBanco(nota), guardada);
}

TEST_F(TelaOutrasNFs, TwoWorkstationsTakingTheSameBatchShareItOut)
{
    abre();
    novaNota();
    lanca(QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("2,00"));
    // The other workstation has taken batch 31's 12 units and not committed
    // yet when this one saves 2 boxes (12 units) of the same product.
    TDatabase outra;
    outra.SetConnectionString(tdb.conninfo());
    outra.Open();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("select * from f_apontar_lote(10, 3, 12)"));
    outra.Execute(QStringLiteral("select f_insert_estlotemv(10, 3, 301, 'CX 6', 'CX', 6, 31, 'S', 'GC', 2, 'OUTRA', "
                                 "'OUTRA', 1, 101)"));
    bool esperou = false;
    std::thread confirma([&] {
        kv::test::EsperaConexoesEsperando(tdb, 1);
        esperou = kv::test::ConexoesEsperando(tdb) == 1;
        outra.Commit();
    });
    kv::ModalScript script;
    script.press("&OK");
    f->tbGravar->Click();
    confirma.join();
    EXPECT_TRUE(esperou);
    EXPECT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
    // This one waited and then took what the other left: batch 32.
    EXPECT_EQ(noBanco("select string_agg(nfilotelotecod || ':' || trim_scale(nfiloteqtde), ' ') from nfilote"),
              "32:2");
    EXPECT_EQ(noBanco("select string_agg(estlotelotecod || ':' || trim_scale(estloteqtde), ' ' order by "
                      "estlotelotecod) from estlote"),
              "31:0 32:188");
}

// The save holds its series from its number to its end: another workstation
// numbering meanwhile waits, and when the save fails it takes the number the
// save gave back; the invoice then takes the next one.
TEST_F(TelaOutrasNFs, AnotherWorkstationNumberingWaitsForTheSaveAndTakesTheNumberAFailureGivesBack)
{
    abre();
    novaNota();
    lanca(QStringLiteral("2"), QStringLiteral("3"));
    kv::ModalScript script;
    script.press("&OK");
    const QString serie = campo("nfserie");
    const int outro = kv::test::NumeroDeOutraDuranteGravacaoQueFalha(tdb, 250, QStringLiteral("estmv"),
                                                                    [this] { f->tbGravar->Click(); });
    EXPECT_TRUE(corpo(script.last()).contains("gravação interrompida para teste")) << corpo(script.last()).toStdString();
    EXPECT_EQ(outro, 101);
    // The screen's failed-save routine gives the header back as typed: no
    // number, the series it had.
    EXPECT_TRUE(editando());
    EXPECT_EQ(campo("nfnum"), "0");
    EXPECT_EQ(campo("nfserie"), serie);
    EXPECT_EQ(nf("count(*)"), "0");

    script.press("&OK");
    f->tbGravar->Click();
    EXPECT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
    EXPECT_EQ(nf("nfnum || ' ' || (select string_agg(distinct nfinfnum::text, ' ') from nfi where nfinfcod = nfcod) || "
                 "' ' || (select nfenfnum from nfe where nfenfcod = nfcod)"),
              "102 102 102");
    EXPECT_EQ(noBanco("select elseq from el where elempparcod = 10 and ellaycod = 41"), "102");
}

TEST_F(TelaOutrasNFs, TheDepartureDateIsQuestionedFromFourDaysAfterTheIssue)
{
    abre();
    novaNota();
    lanca(QStringLiteral("2"), QStringLiteral("1"));
    kv::ModalScript script;
    script.press("&OK");
    f->tbGravar->Click();
    ASSERT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
    const char *const primeira =
        "A data de saída pode estar errada. Ela supera em três dias a data de emissão. Deseja continuar?";
    const char *const segunda =
        "A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja lançar mesmo assim?";
    const struct {
        int dias;
        const char *pergunta;
    } casos[] = {{3, nullptr}, {4, primeira}, {10, primeira}, {11, segunda}};
    const QDateTime hoje = DataHoraServidor();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.dias);
        f->tbEditar->Click();
        f->QueryNF.FieldByName(QStringLiteral("nfdtemi"))->SetAsDateTime(hoje.addDays(-c.dias));
        f->QueryNF.FieldByName(QStringLiteral("nfdtsai"))->SetAsDateTime(hoje);
        const std::size_t antes = script.shown().size();
        if (c.pergunta) {
            // No stops the save silently and keeps the typed dates.
            script.press("&Não");
            f->tbGravar->Click();
            ASSERT_EQ(script.shown().size(), antes + 1);
            EXPECT_EQ(corpo(script.last()), c.pergunta);
            EXPECT_TRUE(editando());
            script.press("&Sim");
        }
        script.press("&OK");
        f->tbGravar->Click();
        EXPECT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
        EXPECT_EQ(script.shown().size(), antes + (c.pergunta ? 3 : 1));
        EXPECT_EQ(nf("nfdtsai::date - nfdtemi::date"), QString::number(c.dias));
    }
    // The same invoice saved again and again: its number, one stock movement.
    EXPECT_EQ(nf("count(*) || ':' || min(nfnum)"), "1:101");
    EXPECT_EQ(noBanco("select count(*) from estmv"), "1");
    // An item added in an edit moves its own stock, and only it.
    f->tbEditar->Click();
    f->QueryNF.FieldByName(QStringLiteral("nfdtemi"))->SetAsDateTime(hoje);
    lanca(QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2,00"));
    script.press("&OK");
    f->tbGravar->Click();
    EXPECT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
    EXPECT_EQ(noBanco("select string_agg(estmvprocod || ':' || trim_scale(estmvqtde), ' ' order by estmvprocod) from "
                      "estmv"),
              "2:1 3:1");
    EXPECT_EQ(nf("count(*) || ':' || min(nfnum)"), "1:101");
}

// --- search, duplication and print

TEST_F(TelaOutrasNFs, ATypedInvoiceIsFoundAgainByItsNumberWithItsItemsAndTaxes)
{
    abre();
    novaNota();
    digita(f->DBEditTranspCod, QStringLiteral("60"));
    digita(f->DBEditVeiCod, QStringLiteral("4"));
    sai();
    lanca(QStringLiteral("2"), QStringLiteral("3"));
    lanca(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3,00"), 101);
    kv::ModalScript script;
    script.press("&OK");
    f->tbGravar->Click();
    ASSERT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
    const int gravada = codigo();
    const auto impostos = [this] {
        QStringList l;
        TQuery &q = f->QueryNFI;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList c;
            for (const char *n : {"nfiprocod", "nfiqtde", "nficustoreal", "nfivl", "nficfopcod", "nficstcod",
                                  "nfibcicms", "nfialiqicms", "nfivlicms", "nficstipicod", "nfiseq"})
                c << q.FieldByName(QString::fromLatin1(n))->AsString();
            l << c.join(u':');
        }
        // In the order the database gives them.
        l.sort();
        return l.join(u' ');
    };
    const QString antes = impostos();
    EXPECT_EQ(antes, "1:2:3:72:5102:000:72:18:12,96:50:2 2:3:4,5:135:5102:000:135:18:24,3:50:1");

    f->tbNovo->Click();
    f->QueryNF.Cancel();
    script.answer(apoiobusca::escolhe(QStringLiteral("nfnum"), 101));
    f->tbSelecionar->Click();
    EXPECT_EQ(codigo(), gravada);
    EXPECT_EQ(impostos(), antes);
    EXPECT_EQ(f->EditParDes->Text(), "MERCADO AZUL");
    EXPECT_EQ(f->EditOpNFDes->Text(), "OUTRAS SAIDAS - GC");
    EXPECT_TRUE(f->tbEditar->isEnabled());
    EXPECT_TRUE(f->tbDuplicar->isEnabled());

    // The separation map of the invoice shown.
    QString relatorio, parametros;
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &, const QString &) {
        relatorio = r;
        parametros = p;
    };
    f->tbImprimir->Click();
    EXPECT_EQ(relatorio, "th_mapa_sep_nf");
    EXPECT_TRUE(parametros.contains(QStringLiteral("P_NFCOD=%1").arg(gravada))) << parametros.toStdString();
}

TEST_F(TelaOutrasNFs, ADuplicateCopiesHeaderAndItemsUnsavedAndWithoutNumber)
{
    // The source: 2,5 boxes of ARROZ with IPI CST 01, and an observation.
    tdb.exec(R"(
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfdtemi, nfdtsai, nfopnfcod, nfespecie,
                nftipoemissao, nfmodelo, nftipofrete, nfvl, nfvlpro, nfbcicms, nfvlicms, nfvol, nfobs, nftranspcod,
                nfveicod, nfcadusuparcod, nfcadhorario)
  values (900, 10, 50, 77, '1', 'FT', '2024-05-02', '2024-05-02', 250, 'NF', 'P', '55', 'C', 80, 75, 75, 13.5, 2.6,
          'ENTREGAR CEDO', 60, 4, 101, '2024-05-02 09:00');
insert into nfe (nfenfcod, nfenfempparcod, nfenfnum, nfenfserie, nfenfparcod) values (900, 10, 77, '1', 50);
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, nfiseq, nfiprocod, nfiuvecod, nfiuvedes,
                 nfiuveun, nfiuvemult, nfiqtde, nficustoreal, nfivl, nficfopcod, nficstcod, nfialiqicms, nfibcicms,
                 nfivlicms, nficstipicod, nfialiqipi, nfivlipi, nficadusuparcod)
  values (900, 10, 50, 77, '1', 1, 1, 101, 'CX 12', 'CX', 12, 2.5, 2.5, 75, 5102, '000', 18, 75, 13.5, '01', 5, 5, 101);
)");
    abre();
    kv::ModalScript script;
    script.answer(apoiobusca::escolhe(QStringLiteral("nfnum"), 77));
    f->tbSelecionar->Click();
    ASSERT_EQ(codigo(), 900);

    // Without an account or a cost centre the duplication stops before
    // anything changes.
    for (TEdit *vazio : {f->EditContaCod, f->EditCentroCustoCod}) {
        SCOPED_TRACE(vazio->objectName().toStdString());
        const QString codigoAntes = vazio->Text();
        vazio->Clear();
        script.press("&OK");
        f->tbDuplicar->Click();
        EXPECT_EQ(script.last().flags, 4);
        EXPECT_EQ(corpo(script.last()), "'' is not a valid integer value");
        EXPECT_EQ(codigo(), 900);
        EXPECT_FALSE(editando());
        EXPECT_EQ(itens(), "1/101x2,5");
        EXPECT_FALSE(f->PodeAlterarComItens());
        vazio->SetText(codigoAntes);
    }

    const QString antes = noBanco("select count(*) from nf");
    f->tbDuplicar->Click();
    EXPECT_TRUE(editando());
    EXPECT_LT(codigo(), 0);
    EXPECT_EQ(campo("nfnum"), "");
    EXPECT_EQ(campo("nfserie"), "");
    EXPECT_EQ(campo("nfparcod") + u'/' + campo("nfopnfcod") + u'/' + campo("nftranspcod") + u'/' + campo("nfveicod"),
              "50/250/60/4");
    EXPECT_EQ(campo("nfvl") + u'/' + campo("nfvlpro") + u'/' + campo("nfbcicms") + u'/' + campo("nfvlicms") + u'/'
                  + campo("nfvol"),
              "80/75/75/13,5/3");
    EXPECT_EQ(campo("nf_conta_id") + u'/' + campo("nf_cc_id"), "1/7");
    EXPECT_EQ(f->MemoObs->Text(), "");
    EXPECT_EQ(itens(), "1/101x2,5");
    EXPECT_EQ(f->QueryNFI.FieldByName(QStringLiteral("nficstipicod"))->AsString(), "01");
    EXPECT_EQ(f->QueryNFI.FieldByName(QStringLiteral("nfinfcod"))->AsInteger(), codigo());
    EXPECT_TRUE(f->PodeAlterarComItens());
    EXPECT_EQ(noBanco("select count(*) from nf"), antes);
    // The items carry their values, which the totals sum.
    EXPECT_EQ(f->QueryNFI.FieldByName(QStringLiteral("nfivl"))->AsString() + u'/'
                  + f->QueryNFI.FieldByName(QStringLiteral("nfivlipi"))->AsString(),
              "75/5");
    EXPECT_EQ(f->StatusBar1->Panels(3)->Text(), "Qtde. Itens: 1");

    // Going through the partner, its code typed again unchanged, keeps the
    // operation, and an item is added under it.
    EXPECT_EQ(f->EditParDes->Text(), "MERCADO AZUL");
    digita(f->DBEditParCod, QStringLiteral("50"));
    sai();
    EXPECT_EQ(campo("nfparcod") + u'/' + campo("nfopnfcod"), "50/250");
    EXPECT_EQ(f->EditOpNFDes->Text(), "OUTRAS SAIDAS - GC");
    lanca(QStringLiteral("2"), QStringLiteral("1"));
    EXPECT_EQ(itens(), "1/101x2,5 2/201x1");

    // Saved, it is a new invoice with a number of its own.
    script.press("&OK");
    f->tbGravar->Click();
    EXPECT_EQ(corpo(script.last()), "Nota fiscal gravada com sucesso.");
    EXPECT_EQ(nf("nfnum || '/' || coalesce(nfobs, '') || '/' || (select trim_scale(nfiqtde) || nficstipicod from nfi "
                 "where nfinfcod = nfcod and nfiprocod = 1)",
                 "nfcod <> 900 and nfcod > 0"),
              "101//2.501");
    // 75,00 + 5,00 of IPI of the copy, and 45,00 of the item added.
    EXPECT_EQ(nf("trim_scale(nfvl) || '/' || trim_scale(nfvlpro) || '/' || (select trim_scale(sum(nfivl)) from nfi "
                 "where nfinfcod = nfcod)",
                 "nfcod <> 900 and nfcod > 0"),
              "125/120/120");
    EXPECT_EQ(nf("nfnum", "nfcod = 900"), "77");
}

} // namespace
