// The customer return screen headless on the database: building the return
// from the chosen sale (partial, total on a sale already partly returned, a
// fiscal coupon, a sale item without a return CFOP), the row checks, the
// screen's steps of the save in their order, and printing and cancelling the
// saved return.

#include "invoicing/returns/TFormDevNF.h"

#include "core/RotinasDesktop.h"
#include "invoicing/returns/GravacaoDevolucao.h"
#include "invoicing/returns/TFormLNF.h"
#include "invoicing/tests/ApoioFaturamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

namespace {

using kv::Decimal;

// The message without the login line Mensagem puts in front of it.
QString corpo(const kv::ShownDialog &dialogo)
{
    return dialogo.text.section(QLatin1Char('\n'), 1);
}

// Sale 1 (number 77, series 1, 2024-05-02) to MERCADO AZUL on operation 211
// (GC) with its NF-e row: 10 boxes of ARROZ for 100.00 (CFOP 5102, returned
// as 1202) and 3 bundles of SAL for 30.00 (CFOP 5405, no return CFOP),
// SAL from batches 31 (2) and 32 (1). Return operations 301 (GC, own issue,
// layout 41), 302 (GC, issued by the customer), 305 (G, own issue) and 306
// (GC, own issue, damaged stock); reasons 1 and 2 (damage handled).
const char *const kDevolucao = R"(
insert into cfop (cfopcod, cfopdes) values (1202, 'DEVOLUCAO DE VENDA') on conflict do nothing;
insert into cfop (cfopcod, cfopdes) values (5102, 'VENDA'), (5405, 'VENDA ST') on conflict do nothing;
update cfop set cfop_devolucao = 1202 where cfopcod = 5102;
update cfop set cfop_devolucao = null where cfopcod = 5405;
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfsit, opnf_conta_id, opnftipoemissaonf,
                  opnfestpend) values
  (301, 'DEVOLUCAO', 'E', 'DC', 'NF', 'GC', 'A', 1, 'P', 'N'), (302, 'DEVOLUCAO TERCEIROS', 'E', 'DC', 'NF', 'GC', 'A', 1, 'T', 'N'),
  (305, 'DEVOLUCAO G', 'E', 'DC', 'NF', 'G', 'A', 1, 'P', 'N'), (306, 'DEVOLUCAO AVARIA', 'E', 'DC', 'NF', 'GC', 'A', 1, 'P', 'S'),
  (262, 'CUPOM', 'S', 'VE', 'CF', 'GC', 'A', 1, 'P', 'N');
insert into eol (eolempparcod, eolopnfcod, eollaycod) values (10, 301, 41), (10, 305, 41), (10, 306, 41);
insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_penalidade, tdvnf_trataavaria) values
  (1, 'AVARIA NO TRANSPORTE', 0, 'N'), (2, 'PRODUTO AVARIADO', 5, 'S');
insert into lote (lotecod, lotedes, loteprocod) values (31, 'L31', 3), (32, 'L32', 3);
insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde, estloteqtdepend) values
  (10, 3, 31, 0, 0), (10, 3, 32, 0, 0);
insert into nf (nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfopnfcod, nfsta, nfdtemi, nfvl, nfvloutrasdesp, nfvlcreddevol)
values (1, 77, '1', 10, 50, 211, 'GC', '2024-05-02', 130, 0, 0);
insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie) values (1, 10, 50, 77, '1');
insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, nfiqtde,
                 nfivlunit, nfivl, nficfopcod, nficstcod) values
  (1, 10, 50, 1, 101, 'CX 12', 'CX', 12, 10, 10, 100, 5102, '000'),
  (1, 10, 50, 3, 301, 'CX 6', 'CX', 6, 3, 10, 30, 5405, null);
insert into nfilote (nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfiloteuvedes, nfiloteuveun, nfiloteuvemult,
                     nfilotelotecod, nfiloteqtde, nfilotepuvemult) values
  (1, 3, 301, 'CX 6', 'CX', 6, 31, 2, 6), (1, 3, 301, 'CX 6', 'CX', 6, 32, 1, 6);
select setval('nf_nfcod_seq', 1000);
)";

struct TelaDevolucao : ::testing::Test, kv::test::BancoFaturamento {
    TFormDevNF *f = nullptr;
    QStringList impressos;

    TelaDevolucao() : kv::test::BancoFaturamento(QString::fromUtf8(kDevolucao))
    {
        kv::MostraGerenciadorImpressao = [this](const QString &r, const QString &p) { impressos << r + u'|' + p; };
        f = new TFormDevNF;
        f->PodeIncluir = f->PodeAlterar = f->PodeExcluir = true;
        kv::test::showActive(f);
    }
    ~TelaDevolucao() override
    {
        delete f;
        kv::MostraGerenciadorImpressao = nullptr;
    }
    // A new return of sale 1 ("Total" = item 0, "Parcial" = 1) through the
    // chooser; the messages shown after it (each answered "OK").
    QStringList nova(int devolucao, int mensagens = 0)
    {
        kv::ModalScript script;
        script.with<TFormLNF>([devolucao](TFormLNF &c) {
            ASSERT_TRUE(c.QueryNF.Locate(QStringLiteral("nfcod"), 1));
            c.RGDev->SetItemIndex(devolucao);
            c.SetModalResult(mrOk);
        });
        for (int i = 0; i < mensagens; ++i)
            script.press(QStringLiteral("&OK"));
        f->tbNovo->Click();
        QStringList l;
        for (std::size_t i = 1; i < script.shown().size(); ++i)
            l << corpo(script.shown()[i]);
        return l;
    }
    // Types into the current item (or batch) row and posts it; "" when
    // it stays, else what refused it.
    static QString digita(TQuery &q, std::initializer_list<std::pair<const char *, const char *>> campos)
    {
        q.Edit();
        for (const auto &[campo, valor] : campos)
            q.FieldByName(QLatin1String(campo))->SetAsDecimal(Decimal::fromString(QString::fromLatin1(valor)));
        try {
            q.Post();
        } catch (const EAbort &) {
            q.Cancel();
            return QStringLiteral("(abort)");
        } catch (const Exception &e) {
            q.Cancel();
            return e.Message();
        }
        return {};
    }
    QString quantidades(TQuery &q, const char *campo)
    {
        QStringList l;
        const bool filtrado = q.Filtered();
        q.SetFiltered(false);
        for (q.First(); !q.Eof(); q.Next())
            l << (q.FieldByName(QLatin1String(campo))->IsNull() ? QStringLiteral("-")
                                                                 : q.FieldByName(QLatin1String(campo))->AsString());
        q.SetFiltered(filtrado);
        q.First();
        return l.join(u'/');
    }
    QString escrito() const
    {
        return valor("select (select count(*) from nf where nfdevolnfcod = 1) || ' nf, ' || (select count(*) from "
                     "estmv) || '/' || (select count(*) from estpendmv) || ' mv, credit ' || (select "
                     "trim_scale(nfvlcreddevol) from nf where nfcod = 1)");
    }
    // Saves, answering every question with `resposta`; the messages shown.
    QStringList grava(const char *resposta = "&OK")
    {
        kv::ModalScript script;
        script.press(QString::fromUtf8(resposta)).press(QString::fromUtf8(resposta)).press(QString::fromUtf8(resposta));
        f->tbGravar->Click();
        QStringList l;
        for (const kv::ShownDialog &d : script.shown())
            l << corpo(d);
        return l;
    }
};

TEST_F(TelaDevolucao, APartialReturnIsBuiltTypedCheckedSavedPrintedAndCancelled)
{
    nova(1);
    EXPECT_TRUE(f->Inserindo());
    EXPECT_EQ(f->EditVendaNum->Text(), "77");
    EXPECT_EQ(f->EditPardes->Text(), "MERCADO AZUL");
    EXPECT_EQ(f->EditSta->Text(), "GC");
    EXPECT_EQ(f->Mobs->Text(), " Nota de Devolução referente à nota: 77 Serie:1 De:02/05/2024");
    // "Parcial" proposes no quantity; an item sold without a CST comes back as 000.
    EXPECT_EQ(quantidades(f->QueryNFIDev, "nfiqtde"), "-/-");
    EXPECT_EQ(quantidades(f->QueryNFIDev, "nficstcod"), "000/000");
    EXPECT_EQ(quantidades(f->QueryNfiLoteDev, "nfilotelotecod"), "31/32");
    EXPECT_TRUE(f->GroupBoxNFILotes->isHidden()); // ARROZ has no batches
    EXPECT_FALSE(f->tbExcluir->isEnabled());
    EXPECT_FALSE(f->tbImprimir->isEnabled());
    // Typed cell by cell, only the quantities; the sale's first columns in
    // the window colour.
    EXPECT_EQ(f->DBGridNFIDev->selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_EQ(f->DBGridNFIDev->Columns(0)->Color(), clWindow);
    EXPECT_EQ(f->DBGridNfiLotes->Columns(1)->Color(), clWindow);
    for (int c = 0; c < f->DBGridNFIDev->ColumnCount(); ++c)
        EXPECT_EQ(f->DBGridNFIDev->Columns(c)->ReadOnly(), c < 6 || c > 8) << c;
    {
        // The items tab needs an operation.
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->PageControl1->setCurrentIndex(1);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), "Informe a Operação para prosseguir.");
        EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0);
    }
    f->DBEditOPNFCod->SetText(QStringLiteral("301"));

    // Row checks: what remains, and each share held against the returned quantity on its own.
    struct Caso {
        std::initializer_list<std::pair<const char *, const char *>> campos;
        const char *recusa;
    };
    for (const Caso &c : {Caso{{{"nfiqtde", "11"}}, "Não se pode devolver mais do que a quantidade restante a ser devolvida."},
                          Caso{{{"nfiqtde", "3"}, {"nfiqtdedevolpend", "4"}},
                               "A Quantidade devolvida pendente não pode ser maior que a quantidade devolvida."},
                          Caso{{{"nfiqtde", "3"}, {"nfiqtdedevolpend", "2"}, {"nfiqtdedevolreprocesso", "4"}},
                               "A Quantidade devolvida para Reprocesso não pode ser maior que a quantidade devolvida."},
                          Caso{{{"nfiqtde", "3"}, {"nfiqtdedevolpend", "2"}, {"nfiqtdedevolreprocesso", "2"}}, ""}}) {
        f->QueryNFIDev.First();
        EXPECT_EQ(digita(f->QueryNFIDev, c.campos), QString::fromUtf8(c.recusa));
    }
    EXPECT_EQ(f->QueryNFIDev.FieldByName(QStringLiteral("nficfopcod"))->AsInteger(), 1202);
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "Total: 30,00");
    // SAL has no return CFOP: its quantity does not stay.
    f->QueryNFIDev.Next();
    EXPECT_FALSE(f->GroupBoxNFILotes->isHidden());
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        EXPECT_EQ(digita(f->QueryNFIDev, {{"nfiqtde", "1"}}), "(abort)");
        EXPECT_TRUE(script.last().text.contains("CFOP de devolução não configurado. Verificar:"));
    }
    EXPECT_EQ(quantidades(f->QueryNFIDev, "nfiqtde"), "3/-");

    // The screen's steps come first, each writing nothing: a reason, and
    // codes the lookups offer (a sale operation is no return operation).
    EXPECT_EQ(grava(), QStringList{"Informe o Motivo da Devolução"});
    f->DBEditTDVNFCod->SetText(QStringLiteral("1"));
    f->DBEditOPNFCod->SetText(QStringLiteral("211"));
    EXPECT_EQ(grava(), QStringList{"Código \"nfopnfcod\" inexistente!"});
    f->DBEditOPNFCod->SetText(QStringLiteral("301"));
    f->Mobs2->SetText(QStringLiteral("CAIXAS AMASSADAS"));
    EXPECT_EQ(escrito(), "0 nf, 0/0 mv, credit 0");
    EXPECT_EQ(grava(), QStringList{});
    ASSERT_GT(f->Nota, 0);
    EXPECT_FALSE(f->Inserindo());
    EXPECT_EQ(f->DBEdit7->Text(), "101");
    EXPECT_EQ(valor(QStringLiteral("select concat_ws('|', nfnum, nfmotivdevolnfcod, trim_scale(nfvl), nfobs) from nf where "
                                   "nfcod = %1")
                        .arg(f->Nota)),
              "101|1|30| Nota de Devolução referente à nota: 77 Serie:1 De:02/05/2024 CAIXAS AMASSADAS");
    // Normal and reprocessing stock of the 3 boxes, and the damaged share.
    EXPECT_EQ(escrito(), "1 nf, 2/1 mv, credit 30");
    EXPECT_EQ(f->EditOPNFDes->Text(), "DEVOLUCAO");
    EXPECT_EQ(f->EditTDVNFDes->Text(), "AVARIA NO TRANSPORTE");
    EXPECT_TRUE(f->tbImprimir->isEnabled());
    EXPECT_TRUE(f->tbExcluir->isEnabled());
    EXPECT_EQ(f->DBGridNFIDev->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(f->DBGridNFIDev->ReadOnly());
    EXPECT_EQ(f->DBGridNFIDev->Columns(0)->Color(), clInfoBk);

    f->tbImprimir->Click();
    EXPECT_EQ(impressos, QStringList{QStringLiteral("NF_DEVOLUCAO_CLI|P_NFCOD=%1").arg(f->Nota)});

    // Looked up again: the upper group shows the return itself.
    const int nota = f->Nota;
    {
        kv::ModalScript script;
        script.with<TFormLNF>([](TFormLNF &c) {
            EXPECT_EQ(c.QueryNF.RecordCount(), 1);
            c.SetModalResult(mrOk);
        });
        f->tbBuscar->Click();
    }
    EXPECT_EQ(f->Nota, nota);
    EXPECT_EQ(f->EditVendaNum->Text(), "101");
    EXPECT_EQ(f->DBEdit7->Text(), "101");
    EXPECT_EQ(quantidades(f->QueryNFIDev, "nfiqtde"), "3");

    // Cancelled meanwhile at another workstation: told so, nothing else.
    tdb.exec(QStringLiteral("update nf set nfsta = 'EX' where nfcod = %1").arg(nota));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&OK"));
        f->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(corpo(script.last()), "Esta nota fical já está cancelada");
    }
    EXPECT_EQ(escrito(), "1 nf, 2/1 mv, credit 30");
    tdb.exec(QStringLiteral("update nf set nfsta = 'GC' where nfcod = %1").arg(nota));
    {
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim")).press(QStringLiteral("&OK"));
        f->tbExcluir->Click();
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(corpo(script.shown()[0]), "Deseja realmente cancelar esta nota fiscal?");
        EXPECT_EQ(corpo(script.shown()[1]), "Nota Fiscal cancelada.");
    }
    EXPECT_EQ(escrito(), "1 nf, 4/2 mv, credit 0");
    EXPECT_EQ(f->EditSta->Text(), "EX");
    EXPECT_FALSE(f->tbExcluir->isEnabled());
    EXPECT_TRUE(f->tbImprimir->isEnabled());
}

TEST_F(TelaDevolucao, TotalProposesOnlyWhatRemainsAndStopsAtAnItemWithoutReturnCfop)
{
    // SAL comes back as 1411 now; 4 of ARROZ and 1 of batch 31 were returned before.
    tdb.exec("insert into cfop (cfopcod, cfopdes) values (1411, 'DEVOLUCAO ST') on conflict do nothing;"
             "update cfop set cfop_devolucao = 1411 where cfopcod = 5405;"
             "insert into nf (nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfopnfcod, nfsta, nfdevolnfcod) values "
             "(2, 90, '1', 10, 50, 301, 'GC', 1), (3, 91, '1', 10, 50, 301, 'EX', 1);"
             "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde) values (2, 1, 101, 4), (2, 3, 301, 1), "
             "(3, 1, 101, 5);"
             "insert into nfilote (nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfilotelotecod, nfiloteqtde) values "
             "(2, 3, 301, 31, 1)");
    nova(0);
    // The cancelled return does not count.
    EXPECT_EQ(quantidades(f->QueryNFIDev, "nfiqtde"), "6/2");
    EXPECT_EQ(quantidades(f->QueryNFIDev, "nficfopcod"), "1202/1411");
    EXPECT_EQ(quantidades(f->QueryNfiLoteDev, "nfiloteqtde"), "1/1");
    EXPECT_EQ(f->StatusBar1->Panels(2)->Text(), "Total: 80,00");

    // Without a return CFOP for SAL the building stops there.
    tdb.exec("update cfop set cfop_devolucao = null where cfopcod = 5405");
    const QStringList mensagens = nova(0, 1);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("CFOP de devolução não configurado. Verificar:"));
    EXPECT_EQ(quantidades(f->QueryNFIDev, "nfiprocod"), "1");
}

TEST_F(TelaDevolucao, AFiscalCouponComesBackToTheCompany)
{
    tdb.exec("update nf set nfopnfcod = 262, nfserie = 'A123' where nfcod = 1");
    nova(1);
    EXPECT_EQ(f->EditParcod->Text(), "10");
    EXPECT_EQ(f->EditPardes->Text(), "MATRIZ");
    EXPECT_EQ(f->Mobs->Text(), " Nota de Devolução referente ao Cupom Fiscal: 77 PDV:123 De:02/05/2024");
}

// The operations offered are those of the sale's status; one handling
// damage, with a reason that does, is told and sends every unit to damaged
// stock. A managerial sale comes back on a managerial operation.
TEST_F(TelaDevolucao, TheOperationFollowsTheSalesStatusAndDamageIsTold)
{
    nova(1);
    f->DBEditOPNFCod->SetText(QStringLiteral("305"));
    f->DBEditTDVNFCod->SetText(QStringLiteral("2"));
    f->QueryNFIDev.First();
    ASSERT_EQ(digita(f->QueryNFIDev, {{"nfiqtde", "2"}}), "");
    EXPECT_EQ(grava(), QStringList{"Código \"nfopnfcod\" inexistente!"});
    EXPECT_EQ(escrito(), "0 nf, 0/0 mv, credit 0");
    EXPECT_TRUE(f->Inserindo());
    f->DBEditOPNFCod->SetText(QStringLiteral("306"));
    EXPECT_EQ(grava(), QStringList{"Foi selecionado uma operação que trata avaria.\nTodos os produtos serão laçados "
                                   "com o estoque \"Pendente\"."});
    EXPECT_EQ(valor(QStringLiteral("select trim_scale(nfiqtdedevolpend) from nfi where nfinfcod = %1").arg(f->Nota)), "2");
    EXPECT_EQ(escrito(), "1 nf, 1/1 mv, credit 20");

    tdb.exec("update nf set nfopnfcod = 212 where nfcod = 1");
    nova(1);
    f->DBEditOPNFCod->SetText(QStringLiteral("305"));
    f->DBEditTDVNFCod->SetText(QStringLiteral("1"));
    f->QueryNFIDev.First();
    ASSERT_EQ(digita(f->QueryNFIDev, {{"nfiqtde", "1"}}), "");
    EXPECT_EQ(grava(), QStringList{});
    EXPECT_EQ(escrito(), "2 nf, 2/1 mv, credit 30");
}

TEST_F(TelaDevolucao, TheCustomersNumberSeriesAndKeyAreTypedOnlyForItsOwnIssue)
{
    nova(1);
    for (TEdit *e : {f->EditChave, f->DBEdit7, f->DBEdit8})
        EXPECT_TRUE(e->ReadOnly());
    f->DBEditOPNFCod->SetText(QStringLiteral("302"));
    for (TEdit *e : {f->EditChave, f->DBEdit7, f->DBEdit8})
        EXPECT_FALSE(e->ReadOnly());
    EXPECT_TRUE(f->LabelChave->isEnabled());
    tdb.exec("insert into nf (nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfopnfcod, nfsta) values "
             "(5, 4321, '2', 10, 50, 301, 'GC')");
    f->DBEdit7->SetText(QStringLiteral("4321"));
    f->DBEdit8->SetText(QStringLiteral("2"));
    kv::ModalScript script;
    script.press(QStringLiteral("&OK"));
    EXPECT_THROW(f->ValidarNF(), EAbort);
    EXPECT_EQ(corpo(script.last()), "Nota fiscal já cadastrada.");
    // A number typed that is no whole number is refused naming the field,
    // never saved as invoice 0.
    f->DBEditTDVNFCod->SetText(QStringLiteral("1"));
    f->DBEdit7->SetText(QStringLiteral("43a1"));
    EXPECT_EQ(grava(), QStringList{"Valor inválido para o campo \"Número\"."});
    EXPECT_EQ(f->DBEdit7->Text(), "43a1");
    EXPECT_EQ(escrito(), "0 nf, 0/0 mv, credit 0");
    f->DBEditOPNFCod->SetText(QStringLiteral("301"));
    EXPECT_TRUE(f->EditChave->ReadOnly());
}

} // namespace
