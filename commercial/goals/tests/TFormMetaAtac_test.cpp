// The wholesale goals: the type restored from the stored labels, the three
// targets with their kinds written by pair and never deleted, the copy, the
// repetition of a kind, and the sales analysis of a seller against figures
// worked out by hand.

#include "commercial/goals/TFormMetaAtac.h"

#include "commercial/goals/RegrasMetaAtac.h"
#include "commercial/goals/RotinasMeta.h"
#include "commercial/goals/tests/ApoioMetas.h"
#include "core/FormAtivo.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RelogioServidor.h"

#include <gtest/gtest.h>

namespace {

using kv::test::TextoMensagem;

// Each test opens a fresh wholesale goal screen over the BancoMetas test database and points the
// active-form hook at it. The destructor undoes both, so no test sees another test's screen.
struct MetasAtacado : ::testing::Test, kv::test::BancoMetas {
    MetasAtacado()
    {
        // MostraTela creates the screen and sets the global FormMetaAtac, which f then caches. A
        // test that recreates the screen must refresh f as well, as the refusal test does.
        kv::MostraTela(QStringLiteral("TFormMetaAtac"));
        f = FormMetaAtac;
        // The copy asks which screen the user works in.
        kv::FormAtivoHook = [] { return static_cast<QWidget *>(FormMetaAtac); };
    }
    ~MetasAtacado() override
    {
        // The hook is cleared before the screen is deleted, so nothing run afterwards can be
        // handed the deleted widget.
        kv::FormAtivoHook = {};
        delete FormMetaAtac;
    }

    TFormMetaAtac *f = nullptr;

    // The parameter only takes effect when the query is reopened, hence Close before setting it
    // and Open after.
    void mostra(int codigo)
    {
        f->QueryMeta.Close();
        f->QueryMeta.Params[0].SetAsInteger(codigo);
        f->QueryMeta.Open();
    }
    // The group is located before the item because item codes repeat across groups: item 10 sits
    // in groups 1 and 2, and item 1 in groups 10 and 99.
    void vaiPara(int grupo, int item)
    {
        ASSERT_TRUE(f->QueryGrupo.Locate(QStringLiteral("grupocod"), grupo)) << grupo;
        ASSERT_TRUE(f->QueryItem.Locate(QStringLiteral("itemcod"), item)) << item;
    }
    // Types the values into the row (column, value, ...).
    void digita(int grupo, int item, std::initializer_list<std::pair<const char *, const char *>> valores)
    {
        vaiPara(grupo, item);
        f->QueryItem.Edit();
        // Values go through SetAsString, so they are parsed the way typed text is. The "1,5" with
        // a decimal comma in the first test is stored as 1.5.
        for (const auto &[campo, valor] : valores)
            f->QueryItem.FieldByName(QLatin1String(campo))->SetAsString(QString::fromUtf8(valor));
        f->QueryItem.Post();
    }
    // The type is chosen in the combo before tbNovoClick because the group list follows it.
    // Company by seller shows the current company, while tmaRca shows TODAS AS EMPRESAS.
    void nova(int tipo, const QString &descricao)
    {
        f->cbTipo->SetItemIndex(tipo);
        f->tbNovoClick(nullptr);
        f->QueryMeta.FieldByName(QStringLiteral("metades"))->SetAsString(descricao);
    }
    // Returns the texts of the messages shown while saving. An empty list is what the successful
    // saves in these tests yield.
    QStringList grava()
    {
        return kv::test::Mensagens([this] { f->tbGravarClick(nullptr); });
    }
    // Gives one space-separated token per stored target row, ordered by group then item, with its
    // eleven columns joined by '|' and nulls written as empty. The float8 casts print 1000 as
    // "1000" and 1.5 as "1.5", and the result is empty when the goal has no rows.
    QString alvos(int meta) const
    {
        return noBanco(QStringLiteral(
                           "select coalesce(string_agg(array_to_string(array[metaigrupocod::text, "
                           "metaiitemcod::text, metaiobjvltipo, metaiobjvl::float8::text, "
                           "metaiobjvlpremio::float8::text, metaiobjposprotipo, metaiobjpospro::float8::text, "
                           "metaiobjpospropremio::float8::text, metaiobjposclitipo, metaiobjposcli::float8::text, "
                           "metaiobjposclipremio::float8::text], '|', ''), ' ' order by metaigrupocod, "
                           "metaiitemcod), '') from metai where metaimetacod = %1")
                           .arg(meta));
    }
    // Returns the highest goal code, or 0 on an empty table, so a goal just saved by the screen is
    // the one returned.
    QString ultimaMeta() const { return noBanco("select coalesce(max(metacod), 0) from meta"); }
    // Reads group, value kind, value and customer-position target as the grid displays them, so
    // 1000 reads "1.000,00" and an empty field reads as nothing.
    QString linhaDaLista(int grupo, int item)
    {
        vaiPara(grupo, item);
        QStringList v;
        for (const QString &c : {QStringLiteral("metaigrupocod"), QStringLiteral("metaiobjvltipo"),
                                 QStringLiteral("metaiobjvl"), QStringLiteral("metaiobjposcli")})
            v << f->QueryItem.FieldByName(c)->DisplayText();
        return v.join(QLatin1Char('|'));
    }
};

TEST_F(MetasAtacado, AGoalSavedAsCompanyBySellerReopensWithItsTypeAndTargets)
{
    nova(kv::tmaEmpresaRca, QStringLiteral("CAMPANHA DE MAIO"));
    // The end date gives the number of days of the period.
    f->DTPInicio->SetDate(QDate(2026, 5, 1));
    f->DTPFim->SetDate(QDate(2026, 5, 31));
    // 1 May to 31 May yields 30, the difference between the two dates, not the 31 calendar days.
    EXPECT_EQ(f->QueryMeta.FieldByName(QStringLiteral("metanumdia"))->AsInteger(), 30);
    EXPECT_EQ(f->QueryGrupo.RecordCount(), 1);
    EXPECT_EQ(f->QueryGrupo.FieldByName(QStringLiteral("grupodes"))->AsString(), "EMPRESA UM");
    // Active sellers only.
    EXPECT_EQ(f->QueryItem.RecordCount(), 2);
    digita(1, 10, {{"metaiobjvltipo", "V"}, {"metaiobjvl", "1000"}, {"metaiobjvlpremio", "50"},
                   {"metaiobjposclitipo", "P"}, {"metaiobjposcli", "12"}, {"metaiobjposclipremio", "1,5"}});
    // A prize without its target is not a target.
    digita(1, 11, {{"metaiobjvlpremio", "80"}});
    // Row 1/11 holds only a prize, so only row 1/10 is written and alvos below lists a single
    // token.
    EXPECT_EQ(grava(), QStringList());
    const int codigo = ultimaMeta().toInt();
    // The type is stored as two labels, the group kind and the item kind, and mostra later turns
    // them back into the combo index.
    EXPECT_EQ(noBanco("select metagrupo || '/' || metaitem from meta"), "EMPRESA/VENDEDOR");
    // Traced: kind V, value 1000, prize 50; no product-position kind or target, with that prize
    // stored as 0; then customer position P, 12, and the typed "1,5" as 1.5.
    EXPECT_EQ(alvos(codigo), "1|10|V|1000|50|||0|P|12|1.5");

    // The combo is set to another type first, so the next check shows mostra restoring the type
    // from the stored labels.
    f->cbTipo->SetItemIndex(kv::tmaRca);
    mostra(codigo);
    EXPECT_EQ(f->cbTipo->ItemIndex(), kv::tmaEmpresaRca);
    EXPECT_EQ(linhaDaLista(1, 10), "1|V|1.000,00|12,00");
    // Row 1/11 was not stored, so it reopens blank, prize included.
    EXPECT_EQ(linhaDaLista(1, 11), "|||");

    // Seen from the other company the goal shows that company, without targets.
    CodigoEmpresa = 2;
    mostra(codigo);
    EXPECT_EQ(f->QueryGrupo.FieldByName(QStringLiteral("grupodes"))->AsString(), "EMPRESA DOIS");
    EXPECT_EQ(linhaDaLista(2, 10), "|||");
}

TEST_F(MetasAtacado, ATargetWithoutItsKindIsRefusedAndNothingIsWritten)
{
    struct Caso {
        const char *alvo;
        const char *mensagem;
    } casos[] = {
        {"metaiobjvl", "Informe o tipo do valor."},
        {"metaiobjpospro", "Informe o tipo da P.Produto."},
        {"metaiobjposcli", "Informe o tipo da P.Cliente."},
    };
    // Each case starts from a new screen, so rows typed in the previous case cannot be saved with
    // it.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.alvo);
        delete FormMetaAtac;
        kv::MostraTela(QStringLiteral("TFormMetaAtac"));
        f = FormMetaAtac;
        nova(kv::tmaRcaCategoria, QStringLiteral("SEM TIPO"));
        // Row 10/1 is complete, so any refusal comes from the group 11 row alone.
        digita(10, 1, {{"metaiobjvltipo", "V"}, {"metaiobjvl", "10"}});
        // The row refused is another group's: the screen goes to it.
        digita(11, 3, {{c.alvo, "5"}});
        // Moving to another row of group 10 before saving lets the last two checks show that the
        // refusal itself brings the cursor back to 11/3.
        vaiPara(10, 2);
        EXPECT_EQ(grava(), QStringList{QString::fromUtf8(c.mensagem)});
        // The two counts are concatenated as text, so "00" means zero goals and zero target rows.
        EXPECT_EQ(noBanco("select count(*) from meta") + noBanco("select count(*) from metai"), "00");
        // The goal record is still being inserted, not cancelled.
        EXPECT_EQ(f->QueryMeta.State(), dsInsert);
        EXPECT_EQ(f->QueryItem.FieldByName(QStringLiteral("grupocod"))->AsInteger(), 11);
        EXPECT_EQ(f->QueryItem.FieldByName(QStringLiteral("itemcod"))->AsInteger(), 3);
    }
}

TEST_F(MetasAtacado, ClearingTheTargetsOfAStoredRowLeavesItStored)
{
    // Goal 8 is stored with the labels VENDEDOR/CATEGORIA, which mostra turns into the category
    // type checked below.
    tdb.exec(R"(insert into meta (metacod, metades, metasta, metadtini, metadtfim, metagrupo, metaitem)
                values (8, 'CATEGORIAS', 'A', '2026-05-01', '2026-05-31', 'VENDEDOR', 'CATEGORIA');
                insert into metai (metaimetacod, metaigrupocod, metaiitemcod, metaiobjvltipo, metaiobjvl) values
                  (8, 10, 1, 'V', 300), (8, 11, 2, 'P', 4))");
    mostra(8);
    EXPECT_EQ(f->cbTipo->ItemIndex(), kv::tmaRcaCategoria);
    f->tbAlterarClick(nullptr);
    // Blanking the value of a stored row does not remove the row. After saving, 10/1 still holds
    // kind V and 300, while 11/2 takes the new 6.
    digita(10, 1, {{"metaiobjvl", ""}});
    digita(11, 2, {{"metaiobjvl", "6"}});
    EXPECT_EQ(grava(), QStringList());
    EXPECT_EQ(alvos(8), "10|1|V|300||||||| 11|2|P|6|||||||");
}

TEST_F(MetasAtacado, TheCopyIsRenamedAndKeepsTheTargetsOfPairsThatStillExist)
{
    // Goal 9 is inactive and holds a row for pair 99/1 besides the pairs 10/1 and 11/2 that the
    // screen lists.
    tdb.exec(R"(insert into meta (metacod, metades, metasta, metadtini, metadtfim, metagrupo, metaitem, metanumdia)
                values (9, 'DISTRIBUICOES', 'I', '2026-01-01', '2026-01-31', 'VENDEDOR', 'DISTRIBUICAO', 30);
                insert into metai (metaimetacod, metaigrupocod, metaiitemcod, metaiobjvltipo, metaiobjvl,
                                   metaiobjposclitipo, metaiobjposcli) values
                  (9, 10, 1, 'V', 700, 'P', 3), (9, 11, 2, 'V', 800, null, null), (9, 99, 1, 'V', 900, null, null))");
    // With the clock at 15 June 2026, the copy's period runs from the first of that month to that
    // day.
    FixaRelogio(tdb, QStringLiteral("2026-06-15 10:00:00"));
    mostra(9);
    EXPECT_TRUE(f->tbCopiar->isEnabled());
    f->tbCopiarClick(nullptr);
    EXPECT_EQ(f->QueryMeta.State(), dsInsert);
    // The copy is a new unsaved goal: code 0, " - CÓPIA" appended to the description, and status A
    // although the source is I.
    EXPECT_EQ(f->QueryMeta.FieldByName(QStringLiteral("metacod"))->AsInteger(), 0);
    EXPECT_EQ(f->QueryMeta.FieldByName(QStringLiteral("metades"))->AsString(), "DISTRIBUICOES - CÓPIA");
    EXPECT_EQ(f->QueryMeta.FieldByName(QStringLiteral("metasta"))->AsString(), "A");
    EXPECT_EQ(f->DTPInicio->Date(), QDate(2026, 6, 1));
    EXPECT_EQ(f->DTPFim->Date(), QDate(2026, 6, 15));
    // The copied targets are already in the list before saving.
    EXPECT_EQ(linhaDaLista(10, 1), "10|V|700,00|3,00");
    EXPECT_EQ(grava(), QStringList());
    // The copy is found as the highest code other than 9.
    const int copia = noBanco("select coalesce(max(metacod), 0) from meta where metacod <> 9").toInt();
    ASSERT_GT(copia, 0);
    EXPECT_EQ(noBanco(QStringLiteral("select metades || '/' || metasta || '/' || metadtini || '/' || metadtfim from "
                                     "meta where metacod = %1")
                          .arg(copia)),
              "DISTRIBUICOES - CÓPIA/A/2026-06-01/2026-06-15");
    // The copy holds the rows of 10/1 and 11/2 only; pair 99/1 is left out.
    EXPECT_EQ(alvos(copia), "10|1|V|700|||||P|3| 11|2|V|800|||||||");
    // The source goal keeps all three of its rows.
    EXPECT_EQ(alvos(9), "10|1|V|700|||||P|3| 11|2|V|800||||||| 99|1|V|900|||||||");
}

TEST_F(MetasAtacado, TheRepetitionKeysRepeatAKindAsALetterAndKeepTheOtherColumns)
{
    nova(kv::tmaRca, QStringLiteral("REPETE TIPO"));
    EXPECT_EQ(f->QueryGrupo.FieldByName(QStringLiteral("grupodes"))->AsString(), "TODAS AS EMPRESAS");
    digita(0, 11, {{"metaiobjvltipo", "P"}, {"metaiobjvl", "10"}});
    // Selects grid column 2, scripts the confirmation to be answered "&Sim", sends key k with no
    // shift, and returns how many dialogs appeared.
    auto tecla = [&](quint16 k) {
        f->DBGridItem->SetSelectedIndex(2);
        kv::ModalScript script;
        script.press(QStringLiteral("&Sim"));
        f->DBGridItemKeyDown(nullptr, k, 0);
        return int(script.shown().size());
    };
    // F8 reaches the row without a target, though every row of this type
    // belongs to group 0.
    EXPECT_EQ(tecla(kv::VK_F8), 1);
    // Pressed on row 0/11, F8 gave kind P to row 0/10, which had no target value, while 0/11 keeps
    // its 10,00.
    EXPECT_EQ(linhaDaLista(0, 10), "0|P||");
    EXPECT_EQ(linhaDaLista(0, 11), "0|P|10,00|");
    digita(0, 10, {{"metaiobjvltipo", "V"}});
    // Pressed on row 0/10, whose kind is now V, F7 gives V to row 0/11 and leaves its value of
    // 10,00.
    EXPECT_EQ(tecla(kv::VK_F7), 1);
    EXPECT_EQ(linhaDaLista(0, 10), "0|V||");
    EXPECT_EQ(linhaDaLista(0, 11), "0|V|10,00|");
}

// Invoices of a small distributor, worked out by hand for seller 10 in
// company 1, over a goal of May 2026 looked at on 15 June 2026: April's
// billed lines (sales 150 + 200 and a bonus of 30; an excluded invoice, a
// return, another company and another seller left out), June's sale of 80,
// the quarter's sales 150 + 200 + 120 + 40, and two goals covering May with
// 400 and 600 for the seller.
struct AnaliseAtacado : MetasAtacado {
    AnaliseAtacado()
    {
        // Invoice 4 (status EX, 999) is the excluded one and 10 (operation 3, 15) the return.
        // Invoice 5 belongs to company 2 and invoice 6 to seller 11. Invoice 3 is the bonus of 30,
        // 8 the March 120, 9 the May 40 and 7 the June 80.
        tdb.exec(R"(
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id) values
  (1, 'VENDA', 'S', 'VE', 'NFE', 1), (2, 'BONIFICACAO', 'S', 'BV', 'NFE', 1), (3, 'DEVOLUCAO', 'E', 'DV', 'NFE', 1);
insert into pro (procod, prodes, procatcod) values (100, 'AGUA', 1), (101, 'SUCO', 1), (102, 'CERVEJA', 1);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfrcaparcod, nfdtemi, nfcadhorario)
values
  (1, 1, 30, 1, '1', 'NA', 1, 10, '2026-04-05 09:00', '2026-04-05 09:00'),
  (2, 1, 31, 2, '1', 'NA', 1, 10, '2026-04-20 15:30', '2026-04-20 15:30'),
  (3, 1, 30, 3, '1', 'NA', 2, 10, '2026-04-25 10:00', '2026-04-25 10:00'),
  (4, 1, 30, 4, '1', 'EX', 1, 10, '2026-04-26 10:00', '2026-04-26 10:00'),
  (5, 2, 30, 5, '1', 'NA', 1, 10, '2026-04-10 10:00', '2026-04-10 10:00'),
  (6, 1, 31, 6, '1', 'NA', 1, 11, '2026-04-15 10:00', '2026-04-15 10:00'),
  (7, 1, 30, 7, '1', 'NA', 1, 10, '2026-06-03 10:00', '2026-06-03 10:00'),
  (8, 1, 31, 8, '1', 'NA', 1, 10, '2026-03-10 10:00', '2026-03-10 10:00'),
  (9, 1, 30, 9, '1', 'NA', 1, 10, '2026-05-20 10:00', '2026-05-20 10:00'),
  (10, 1, 30, 10, '1', 'NA', 3, 10, '2026-04-28 10:00', '2026-04-28 10:00');
insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nfiqtde, nfivl, nficadhorario) values
  (1, 1, 100, 1, 1, 100, '2026-04-05'), (1, 1, 101, 1, 1, 50, '2026-04-05'), (2, 1, 100, 1, 1, 200, '2026-04-20'),
  (3, 1, 102, 1, 1, 30, '2026-04-25'), (4, 1, 100, 1, 1, 999, '2026-04-26'), (5, 1, 100, 1, 1, 500, '2026-04-10'),
  (6, 1, 100, 1, 1, 70, '2026-04-15'), (7, 1, 100, 1, 1, 80, '2026-06-03'), (8, 1, 101, 1, 1, 120, '2026-03-10'),
  (9, 1, 102, 1, 1, 40, '2026-05-20'), (10, 1, 100, 1, 1, 15, '2026-04-28');
insert into meta (metacod, metades, metasta, metadtini, metadtfim, metagrupo, metaitem) values
  (50, 'MAIO', 'A', '2026-05-01', '2026-05-31', 'EMPRESA', 'VENDEDOR'),
  (51, 'TRIMESTRE', 'I', '2026-04-01', '2026-06-30', 'VENDEDOR', 'VENDEDOR'),
  (52, 'MEIO DE MAIO', 'A', '2026-05-10', '2026-05-31', 'EMPRESA', 'VENDEDOR');
insert into metai (metaimetacod, metaigrupocod, metaiitemcod, metaiobjvl) values
  (50, 1, 10, 400), (51, 0, 10, 600), (52, 1, 10, 9999), (50, 1, 11, 7);
-- On sale: water in a book of an active customer of the seller; juice
-- unavailable in the book, beer out of line.
insert into est (estprocod, estempparcod, estdispven, estforalinha) values
  (100, 1, 'S', 'N'), (101, 1, 'S', 'N'), (102, 1, 'S', 'S');
insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo) values
  (1, 100, 20, 'P'), (1, 101, 20, 'P'), (1, 102, 21, 'P');
insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod) values (30, 1, 1);
insert into preco (precolpcod, precoprocod, precodisp) values (1, 100, 'S'), (1, 101, 'N'), (1, 102, 'S');
)");
        FixaRelogio(tdb, QStringLiteral("2026-06-15 10:00:00"));
    }

    // Returns "<vazia>" while the analysis query is closed. Otherwise it gives one line per row,
    // with the grid's columns in grid order as displayed, separated by spaces.
    QString analise()
    {
        if (!f->QueryAnalise.Active())
            return QStringLiteral("<vazia>");
        QStringList linhas;
        // Walks the query from First, which leaves it positioned at Eof.
        for (f->QueryAnalise.First(); !f->QueryAnalise.Eof(); f->QueryAnalise.Next()) {
            QStringList v;
            for (int c = 0; c < f->DBGridAnalise->ColumnCount(); ++c)
                v << f->DBGridAnalise->Columns(c)->Field()->DisplayText();
            linhas << v.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('\n'));
    }
};

TEST_F(AnaliseAtacado, TheAnalysisOfASellerEqualsTheFiguresWorkedOutByHand)
{
    mostra(50);
    ASSERT_EQ(f->cbTipo->ItemIndex(), kv::tmaEmpresaRca);
    // Going through seller 11 first makes the move to seller 10 an actual change of row for the
    // analysis to follow.
    vaiPara(1, 11);
    vaiPara(1, 10);
    // Traced: 80,00 is June's sale and 380,00 is April's 150 + 200 + 30. 76,00 is 380 over 500 as
    // a percentage, 190,00 is 380 over 2, and 170,00 is the quarter's 510 over 3.
    EXPECT_EQ(analise(), "80,00 380,00 500,00 76,00 2 2 1 2 190,00 170,00");

    // Until both pickers hold a date there is no analysis.
    f->DTPInicio->SetDate(f->DTPInicio->minimumDate());
    EXPECT_EQ(analise(), "<vazia>");
    f->DTPInicio->SetDate(QDate(2026, 5, 1));
    // Setting the date again brings back the same figures.
    EXPECT_EQ(analise(), "80,00 380,00 500,00 76,00 2 2 1 2 190,00 170,00");
}

TEST_F(AnaliseAtacado, TheAnalysisOfTheEveryCompanyTypeIgnoresTheCompany)
{
    mostra(51);
    ASSERT_EQ(f->cbTipo->ItemIndex(), kv::tmaRca);
    EXPECT_EQ(f->QueryGrupo.FieldByName(QStringLiteral("grupodes"))->AsString(), "TODAS AS EMPRESAS");
    // Group 0 is the every-company group of this type.
    vaiPara(0, 10);
    // The period is now March to May: 120 + 150 + 200 + 30 + 500 + 40 billed;
    // the goal of every company is the only one covering it.
    const QStringList figuras = analise().split(QLatin1Char(' '));
    ASSERT_EQ(figuras.size(), 10);
    // 1.040,00 includes company 2's 500, which the company-by-seller analysis leaves out.
    EXPECT_EQ(figuras[1], "1.040,00");
    EXPECT_EQ(figuras[2], "600,00");
}

// The goal compared with a seller's sales is a seller's goal: a goal by
// category (or distribution) whose item is category 10 is no goal of seller
// 10, though its code is the same number.
TEST_F(AnaliseAtacado, TheGoalValueIsReadOnlyFromGoalsOfTheSameItemKind)
{
    tdb.exec("insert into meta (metacod, metades, metasta, metadtini, metadtfim, metagrupo, metaitem) values "
             "(53, 'CATEGORIAS', 'A', '2026-05-01', '2026-05-31', 'VENDEDOR', 'CATEGORIA'), "
             "(54, 'DISTRIBUICOES', 'A', '2026-05-01', '2026-05-31', 'VENDEDOR', 'DISTRIBUICAO');"
             "insert into metai (metaimetacod, metaigrupocod, metaiitemcod, metaiobjvl) values "
             "(53, 10, 10, 100000), (54, 10, 10, 70000)");
    // Goals 53 and 54 put 100000 and 70000 on item 10, yet the figures, the goal of 500,00
    // included, match the first analysis.
    mostra(50);
    vaiPara(1, 10);
    EXPECT_EQ(analise(), "80,00 380,00 500,00 76,00 2 2 1 2 190,00 170,00");
}

// A customer's return is billed back: April's return of 25 lowers what the
// seller billed in the period before the goal, and June's of 5 the current
// month; the coverage and the ticket follow. Counted as billing, it raised
// all three.
TEST_F(AnaliseAtacado, ACustomersReturnLowersWhatTheSellerBilled)
{
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id) values "
             "(4, 'DEVOLUCAO DE CLIENTE', 'E', 'DC', 'NFE', 1);"
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod, nfrcaparcod, nfdtemi, "
             "nfcadhorario) values (11, 1, 31, 11, '1', 'NA', 4, 10, '2026-04-22 10:00', '2026-04-22 10:00'), "
             "(12, 1, 30, 12, '1', 'NA', 4, 10, '2026-06-05 10:00', '2026-06-05 10:00');"
             "insert into nfi (nfinfcod, nfinfempparcod, nfiprocod, nfiuvecod, nfiqtde, nfivl, nficadhorario) values "
             "(11, 1, 100, 1, 1, 25, '2026-04-22'), (12, 1, 100, 1, 1, 5, '2026-06-05')");
    mostra(50);
    vaiPara(1, 10);
    // Compared with the first analysis: 80 − 5 = 75 and 380 − 25 = 355. Then 355 over 500 is 71%
    // and 355 over 2 is 177,50, while the quarter's 170,00 is unchanged.
    EXPECT_EQ(analise(), "75,00 355,00 500,00 71,00 2 2 1 2 177,50 170,00");
}

} // namespace
