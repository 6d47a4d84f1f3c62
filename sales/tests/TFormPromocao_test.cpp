// The promotion administration, headless: the checks of a save, the items
// of a per-product promotion and their prices, the copy that replaces a
// used promotion, activation, and the message to the representatives that
// follows every committed save and no failed one.

#include "core/tests/ApoioTelas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "sales/pricing/TDMPromocao.h"
#include "sales/pricing/TFormPromocao.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QDate>

#include <gtest/gtest.h>

namespace {

// Drives the promotion screen headless against a seeded database and checks the dataset state, the
// dialogs shown and the rows read back with noBanco. Each test queues its dialog answers in a
// ModalScript before the click that opens them. The fixture seeds company 10 with default book 5,
// two products, three packagings and five representatives. It moves the promotion sequence to 70,
// so the first promotion saved gets code 71. For a new promotion the helpers run in order: nova
// opens the insert, item adds items under it, and grava clicks save; mensagens then summarises the
// messages sent to representatives.
QString corpoMensagem(const kv::ModalScript &script)
{
    // Keeps everything after the first line of the last dialog's text, dropping its title;
    // "Aviso\nInforme o produto." gives "Informe o produto.".
    return script.last().text.section(QLatin1Char('\n'), 1);
}

// Company 10 prices by its default book 5: rice (product 1, packaging 11)
// at 50.00; beans (product 2, packaging 21) have no price. Representatives:
// 60 of company 10 and 61 of no company are told of a promotion of
// company 10; 62 (company 11), 63 (inactive partner) and 64 (not "AV") never.
struct TelaPromocao : ::testing::Test, kv::test::BancoDeTela {
    // Created in the fixture's constructor after the seeding and deleted in its destructor, so
    // each test gets a fresh form over fresh rows.
    TFormPromocao *f = nullptr;

    TelaPromocao()
    {
        // The company and user are set before the form is created and zeroed again in the
        // destructor so the next test starts without them.
        CodigoEmpresa = 10;
        CodigoUsuario = 101;
        tdb.exec("insert into par (parcod, pardes, parsit) values (10, 'MATRIZ', 'A'), (60, 'RCA SEDE', 'A'), "
                 "(61, 'RCA LIVRE', 'A'), (62, 'RCA FILIAL', 'A'), (63, 'RCA INATIVO', 'I'), (64, 'RCA SEM AV', 'A')");
        tdb.exec("insert into emp (empparcod) values (10)");
        // Book 5 becomes company 10's default, and the item panel reads the table price from it:
        // rice at 50 in book 5 shows as 50,00.
        tdb.exec("update conf set conflpcod = 5 where confempparcod = 10");
        tdb.exec("insert into rca (rcaparcod, rcaav, rca_fv_empparcod) values (60, 'S', 10), (61, 'S', null), "
                 "(62, 'S', 11), (63, 'S', 10), (64, 'N', 10)");
        tdb.exec("insert into lp (lpcod, lpdes, lpempparcod) values (5, 'LIVRO CINCO', 10)");
        tdb.exec("insert into pro (procod, prodes) values (1, 'ARROZ'), (2, 'FEIJAO')");
        tdb.exec("insert into uve (uvecod, uveprocod, uvedes, uvedispven, uvemult) values (11, 1, 'CX 12', 'S', 1), "
                 "(12, 1, 'FD 6', 'S', 1), (21, 2, 'SC 1', 'S', 1)");
        tdb.exec("insert into preco (precolpcod, precoprocod, precovlvendaatual) values (5, 1, 50)");
        // The next promotion code drawn is 71; the failed-save test shows that 71 is then spent
        // and the retry gets 72.
        tdb.exec("select setval('promocao_promcod_seq', 70)");
        f = new TFormPromocao;
        // Shown and activated so that visibility and focus checks such as isVisible and
        // focusWidget give real answers.
        kv::test::showActive(f);
    }
    ~TelaPromocao() override
    {
        delete f;
        CodigoEmpresa = 0;
        CodigoUsuario = 0;
    }
    // Reads fields of QPro, the promotion header; a value set through it goes into the record
    // being inserted or edited.
    TField *campo(const char *nome) { return f->DM()->QPro.FieldByName(QString::fromLatin1(nome)); }
    void abre(int codigo)
    {
        // Closing, setting the first parameter and reopening shows the one promotion with that
        // code, as abre(3) then reading its representative's name shows.
        f->DM()->QPro.Close();
        f->DM()->QPro.Params[0].SetValue(codigo);
        f->DM()->QPro.Open();
    }
    // A new promotion described, of company 10, valid today.
    void nova(const char *descricao)
    {
        // tbNovo puts QPro in insert state; the tests expect today's date as the start and the
        // item panel enabled.
        f->tbNovo->Click();
        campo("promdes")->SetAsString(QString::fromUtf8(descricao));
        campo("promempparcod")->SetAsInteger(10);
    }
    // The item panel: product and packaging typed, the value edit entered
    // (table price), the value typed (final price) and, with `grava`, Enter.
    void item(const char *produto, const char *embalagem, const char *valor, bool grava = true)
    {
        f->EditProCod->SetText(QString::fromLatin1(produto));
        f->EditUveCod->SetText(QString::fromLatin1(embalagem));
        // The table price has to be loaded before the value is typed, because the final price is
        // computed from it: 50,00 with 10 typed gives 45,00 under the default value kind.
        f->CarregarDadosDoItem();
        f->EditValor->SetText(QString::fromUtf8(valor));
        // Called by hand in place of the key release that would recompute the final price while
        // typing.
        f->EditValorKeyUp();
        // Without `grava` the item stays in the panel, so a test can read the computed prices or
        // cancel.
        if (grava)
            f->AdicionarItem();
    }
    void grava(kv::ModalScript &script, const char *resposta = nullptr)
    {
        // The answer is queued before the click because the dialog opens, and must be answered,
        // within the click itself.
        if (resposta)
            script.press(QString::fromUtf8(resposta));
        f->tbGravar->Click();
    }
    QString mensagens()
    {
        // The result is the count of messages, then "subject / text -> recipients" for each
        // message, with recipients sorted and joined by commas. With no messages coalesce gives
        // "0: ".
        return noBanco("select count(*) || ': ' || coalesce(string_agg(mens_assunto || ' / ' || mens_texto1 || ' -> ' "
                       "|| (select string_agg(menspara_para::text, ',' order by menspara_para) from mens_para "
                       "where menspara_mens_cod = mens_cod), ' | ' order by mens_cod), '') from mensagem");
    }
};

TEST_F(TelaPromocao, APerProductPromotionIsCheckedSavedWithValueZeroAndAnnounced)
{
    // Today is read from the database, so it matches the current_date that the saved rows are
    // compared with.
    const QDate hoje = QDate::fromString(noBanco("select current_date"), Qt::ISODate);
    nova("ARROZ BARATO");
    EXPECT_EQ(f->DTPini->Date(), hoje);
    EXPECT_TRUE(f->PanelProduto->isEnabled());
    EXPECT_FALSE(f->DBEditValor->isVisible());  // per product: no general value
    // A value typed on a per-product promotion is not kept: the saved row below shows promvalor 0.
    campo("promvalor")->SetAsInteger(7);
    f->DTPfim->SetDate(hoje.addDays(-1));
    kv::ModalScript script;
    // End date before start date: the save is refused with a warning and focus goes back to the
    // start date.
    grava(script, "OK");
    EXPECT_EQ(corpoMensagem(script), "A data de Início deve ser anterior à data de Fim da promoção.");
    EXPECT_EQ(QApplication::focusWidget(), f->DTPini);
    f->DTPfim->SetDate(hoje);  // the same day is accepted
    grava(script, "OK");
    EXPECT_EQ(corpoMensagem(script), "No tipo 'Por Produto' deve-se lançar pelo menos um item.");
    // Failed checks keep the insert open and write no promotion.
    EXPECT_EQ(f->DM()->QPro.State(), dsInsert);
    EXPECT_EQ(noBanco("select count(*) from promocao"), "0");

    // Rice CX 12 at 10 over the table price of 50 becomes 50 − 5 = 45. It is stored as value 10,
    // table price 50 and final price 45.
    item("1", "11", "10");
    EXPECT_EQ(f->EditProCod->Text(), "");  // the panel is cleared for the next item
    grava(script);
    EXPECT_EQ(f->DM()->QPro.State(), dsBrowse);
    // "PAP" is type P, status A and value kind P concatenated without separators.
    EXPECT_EQ(noBanco("select promcod || ' ' || promdes || ' ' || promtipo || promsta || promtipovalor || ' ' || "
                      "promvalor || ' ' || promdtini || ' ' || promdtfim from promocao"),
              QStringLiteral("71 ARROZ BARATO PAP 0 %1 %1").arg(hoje.toString(Qt::ISODate)));
    EXPECT_EQ(noBanco("select string_agg(promipromcod || ':' || promiprocod || '/' || promiuvecod || ' ' || "
                      "promivalor || ' ' || promivalortab || ' ' || promivalorfinal, ';') from promocaoi"),
              "71:1/11 10 50 45");
    const QString validade = hoje.toString(QStringLiteral("dd/MM/yyyy"));
    // Only representatives 60 and 61 are told, as the fixture's setup arranges; validity is
    // written as dd/MM/yyyy.
    EXPECT_EQ(mensagens(), QStringLiteral("1: ARROZ BARATO / Promoção valida de %1 até %1 -> 60,61").arg(validade));
    EXPECT_EQ(f->tbAtivarDesativar->Caption(), "Desativar");
    EXPECT_TRUE(f->tbCopiar->isEnabled());

    // Even a mere change of the description is announced again.
    f->tbAlterar->Click();
    // While editing, the item panel is disabled and the first condition's code is read-only.
    ASSERT_EQ(f->DM()->QPro.State(), dsEdit);
    EXPECT_FALSE(f->PanelProduto->isEnabled());
    EXPECT_TRUE(f->Condicoes[0].codigo->ReadOnly());
    campo("promdes")->SetAsString(QStringLiteral("ARROZ MAIS BARATO"));
    grava(script);
    EXPECT_EQ(noBanco("select count(*) from mensagem where mens_assunto = 'ARROZ MAIS BARATO'"), "1");
    // Two messages, each to 60 and 61, give four recipient rows.
    EXPECT_EQ(noBanco("select count(*) from mens_para"), "4");
}

TEST_F(TelaPromocao, AGeneralPromotionLosesTheItemsTypedWhileItWasPerProduct)
{
    nova("TUDO COM DESCONTO");
    item("1", "11", "10");
    ASSERT_EQ(f->DM()->QIPromocao.RecordCount(), 1);
    // Item 0 of the type group makes the promotion general: the items tab is hidden and the
    // general value edit appears.
    f->DBRadioGroupTipo->SetItemIndex(0);
    EXPECT_EQ(campo("promtipo")->AsString(), "G");
    EXPECT_FALSE(f->tsPromocaoProduto->TabVisible());
    EXPECT_TRUE(f->DBEditValor->isVisible());
    kv::ModalScript script;
    grava(script, "OK");
    // The items already typed do not stand in for the value; a general promotion still needs one
    // above zero.
    EXPECT_EQ(corpoMensagem(script), "No tipo 'Geral' campo 'Valor' deve ser maior do que zero.");
    campo("promvalor")->SetAsInteger(5);
    grava(script);
    EXPECT_EQ(noBanco("select promtipo || ' ' || promvalor from promocao"), "G 5");
    // The rice item typed while the promotion was per product is not saved.
    EXPECT_EQ(noBanco("select count(*) from promocaoi"), "0");
}

TEST_F(TelaPromocao, FinalPriceOfEachKindOfValueAndAProductWithoutPrice)
{
    const struct {
        const char *tipo, *valor, *final;
    } casos[] = {{"P", "10", "45,00"}, {"A", "10", "45,00"}, {"F", "39,9", "39,90"}, {"P", "0", ""}};
    for (const auto &c : casos) {
        nova("PRECOS");
        campo("promtipovalor")->SetAsString(QString::fromLatin1(c.tipo));
        item("1", "11", c.valor, false);
        EXPECT_EQ(f->EditValorTabela->Text(), "50,00") << c.tipo;
        EXPECT_EQ(f->EditValorFinal->Text(), QString::fromLatin1(c.final)) << c.tipo << c.valor;
        // Cancelling discards the insert, so each case starts again from nova.
        f->DM()->QPro.Cancel();
    }
    // The table price goes to cents as every price does: halves to even.
    tdb.exec("update preco set precovlvendaatual = 50.125 where precoprocod = 1");
    nova("EMPATE");
    item("1", "11", "10", false);
    EXPECT_EQ(f->EditValorTabela->Text(), "50,12");
    f->DM()->QPro.Cancel();
    nova("SEM PRECO");
    kv::ModalScript script;
    // The OK answers the warning that comes up while the beans' item data is loaded.
    script.press("OK");
    item("2", "21", "5", false);
    EXPECT_EQ(corpoMensagem(script), "Produto sem valor de venda.");
    EXPECT_EQ(f->EditValorTabela->Text(), "");
    // The item is stored all the same, with its typed value.
    f->AdicionarItem();
    EXPECT_EQ(f->DM()->QIPromocao.FieldByName("promivalor")->AsString(), "5");
}

TEST_F(TelaPromocao, OneItemPerProductASecondPackagingReplacingTheFirst)
{
    nova("ARROZ");
    item("1", "11", "10");
    kv::ModalScript script;
    // Leaving the product code looks the product up and finds its item.
    script.press("&Cancelar");
    // Moving focus from the product code to the packaging triggers the lookup. The product already
    // has an item, so a dialog appears, and Cancelar clears the product code.
    f->EditProCod->SetFocus();
    f->EditProCod->SetText(QStringLiteral("1"));
    f->EditUveCod->SetFocus();
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(f->EditProCod->Text(), "");
    // Alterar loads the existing item back into the panel: packaging 11 and final price 45,00.
    script.press("&Alterar");
    f->EditProCod->SetText(QStringLiteral("1"));
    f->VerificarItemExistente();
    EXPECT_EQ(f->EditUveCod->Text(), "11");
    EXPECT_EQ(f->EditValorFinal->Text(), "45,00");
    // The same product with packaging 12 and 20 replaces the item, leaving one record, now with
    // final price 50 − 10 = 40.
    item("1", "12", "20");
    ASSERT_EQ(f->DM()->QIPromocao.RecordCount(), 1);
    EXPECT_EQ(f->DM()->QIPromocao.FieldByName("promiuvecod")->AsString(), "12");
    EXPECT_EQ(f->DM()->QIPromocao.FieldByName("promivalorfinal")->AsString(), "40");
    // Excluir, then Sim to the confirmation, deletes the product's item.
    script.press("&Excluir").press("&Sim");
    f->EditProCod->SetText(QStringLiteral("1"));
    f->VerificarItemExistente();
    EXPECT_EQ(f->DM()->QIPromocao.RecordCount(), 0);
    // An empty panel is refused with a request for the product.
    script.press("OK");
    f->AdicionarItem();
    EXPECT_EQ(corpoMensagem(script), "Informe o produto.");
}

TEST_F(TelaPromocao, AUsedPromotionIsCopiedAndTheCopyDeactivatesIt)
{
    // Promotion 3 has representative 60 and is used by order 100 below. Promotion 4 is inactive
    // and has no company.
    tdb.exec("insert into promocao (promcod, promdes, promsta, promtipo, promtipovalor, promvalor, promdtini, "
             "promdtfim, promempparcod, promrcaparcod) values (3, 'QUEIMA', 'A', 'P', 'F', 0, current_date, "
             "current_date + 9, 10, 60), (4, 'VELHA', 'I', 'P', 'P', 0, current_date, current_date, null, null)");
    tdb.exec("insert into promocaoi (promipromcod, promiprocod, promiuvecod, promivalor, promivalortab, "
             "promivalorfinal) values (3, 1, 11, 30, 50, 30), (4, 2, 21, 5, 8, 7.6)");
    tdb.exec("insert into pv (pvempparcod, pvcod, pvsta) values (10, 100, 'AB')");
    tdb.exec("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pvipromcod) values (10, 100, 1, 1, 3)");
    abre(3);
    EXPECT_EQ(f->Condicoes[4].descricao->Text(), "RCA SEDE");
    const QString pergunta = "Essa promoção já foi utilizada em pedidos de venda e não pode ser alterada.\n"
                             "Deseja criar uma cópia da promoção?";
    kv::ModalScript script;
    // Declining the copy leaves the promotion browsed and unchanged, with copy mode 0.
    script.press("&Não");
    f->tbAlterar->Click();
    EXPECT_EQ(corpoMensagem(script), pergunta);
    EXPECT_EQ(f->DM()->QPro.State(), dsBrowse);
    EXPECT_EQ(f->ModoCopia(), 0);

    // Accepting opens an insert in copy mode 2 holding promotion 3's fields, representative and
    // one item.
    script.press("&Sim");
    f->tbAlterar->Click();
    ASSERT_EQ(f->DM()->QPro.State(), dsInsert);
    EXPECT_EQ(f->ModoCopia(), 2);
    EXPECT_EQ(campo("promdes")->AsString(), "QUEIMA");
    EXPECT_EQ(campo("promrcaparcod")->AsString(), "60");
    EXPECT_EQ(f->Condicoes[4].descricao->Text(), "RCA SEDE");
    ASSERT_EQ(f->DM()->QIPromocao.RecordCount(), 1);
    grava(script);
    // Saving the copy deactivates promotion 3 and stores the copy as 71, active.
    EXPECT_EQ(noBanco("select string_agg(promcod || promsta, ' ' order by promcod) from promocao"), "3I 4I 71A");
    // The copy's items carry product, packaging and value, not the prices.
    EXPECT_EQ(noBanco("select promiprocod || '/' || promiuvecod || ' ' || promivalor || ' ' || "
                      "coalesce(promivalortab::text, '-') from promocaoi where promipromcod = 71"),
              "1/11 30 -");
    EXPECT_EQ(noBanco("select count(*) from mensagem"), "1");

    // A plain copy starts active under a new name, even from an inactive one.
    abre(4);
    // tbCopiar gives copy mode 1, appends " - CÓPIA" to the description and sets the status to A,
    // while promotion 4 keeps its I.
    f->tbCopiar->Click();
    EXPECT_EQ(f->ModoCopia(), 1);
    EXPECT_EQ(campo("promdes")->AsString(), "VELHA - CÓPIA");
    EXPECT_EQ(campo("promsta")->AsString(), "A");
    grava(script);
    EXPECT_EQ(noBanco("select promsta from promocao where promcod = 4"), "I");
    EXPECT_EQ(noBanco("select promdes || ' ' || promsta from promocao where promcod = 72"), "VELHA - CÓPIA A");
    // Without a company every active representative is told.
    EXPECT_EQ(noBanco("select string_agg(menspara_para::text, ',' order by menspara_para) from mens_para join "
                      "mensagem on mens_cod = menspara_mens_cod where mens_assunto = 'VELHA - CÓPIA'"),
              "60,61,62");

    // A used promotion is never deleted; an unused one at once.
    abre(3);
    // Sim confirms the deletion and OK acknowledges its rejection.
    script.press("&Sim").press("OK");
    f->tbExcluir->Click();
    EXPECT_EQ(corpoMensagem(script), "Exclusão Rejeitada. Promoção já foi utilizada em pedido de venda!");
    EXPECT_EQ(noBanco("select count(*) from promocao where promcod = 3"), "1");
    abre(72);
    // An unused promotion needs only the confirmation to be deleted.
    script.press("&Sim");
    f->tbExcluir->Click();
    EXPECT_EQ(corpoMensagem(script), "tem certeza que deseja excluir a Política de Promoção\n\"VELHA - CÓPIA\"?");
    EXPECT_EQ(noBanco("select count(*) from promocao where promcod = 72"), "0");

    // Activation is written at once, also on a used promotion.
    abre(3);
    // OK acknowledges the success message; the caption then offers deactivation.
    script.press("OK");
    f->tbAtivarDesativar->Click();
    EXPECT_EQ(corpoMensagem(script), "Promoção Ativada com sucesso");
    EXPECT_EQ(noBanco("select promsta from promocao where promcod = 3"), "A");
    EXPECT_EQ(f->tbAtivarDesativar->Caption(), "Desativar");
}

TEST_F(TelaPromocao, AFailedSaveWritesNothingAndCanBeSavedAgain)
{
    // Every insert of an item now raises an error, so the save fails after the header has been
    // written.
    tdb.exec("create function t_falha() returns trigger language plpgsql as $$ begin "
             "raise exception 'falha'; end $$");
    tdb.exec("create trigger t_falha before insert on promocaoi for each row execute function t_falha()");
    nova("ARROZ");
    item("1", "11", "10");
    kv::ModalScript script;
    // OK acknowledges the error dialog, whose text carries the trigger's message.
    grava(script, "OK");
    EXPECT_TRUE(corpoMensagem(script).contains("falha")) << corpoMensagem(script).toStdString();
    // Header, items and messages are all rolled back together: no promotion and no message remain.
    EXPECT_EQ(noBanco("select count(*) from promocao"), "0");
    EXPECT_EQ(mensagens(), "0: ");
    // Still a new promotion, being typed, without the code its post drew.
    EXPECT_EQ(f->DM()->QPro.State(), dsInsert);
    // The code drawn by the failed post is cleared from the record.
    EXPECT_EQ(f->DM()->QPro.FieldByName(QStringLiteral("promcod"))->AsInteger(), 0);
    EXPECT_TRUE(f->PanelProduto->isEnabled());

    // With the trigger gone, the same record in insert state is saved again as it stands.
    tdb.exec("drop trigger t_falha on promocaoi");
    grava(script);
    // Code 71 went with the failed attempt: a gap, never a reuse.
    EXPECT_EQ(noBanco("select count(*) || ' ' || max(promcod) from promocao"), "1 72");
    EXPECT_EQ(noBanco("select count(*) from promocaoi where promipromcod = 72"), "1");
    EXPECT_EQ(noBanco("select count(*) from mensagem"), "1");
}

} // namespace
