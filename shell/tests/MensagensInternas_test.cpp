// Internal messages: saving with distinct recipients, the checks of a new
// message, reading and removing.

#include "shell/MensagensInternas.h"

#include "core/TControleTransacao.h"
#include "shell/tests/ApoioPrincipal.h"

namespace {

using kv::test::BasePrincipalTest;

class MensagensTest : public BasePrincipalTest
{
protected:
    // Lists every recipient row as "message>recipient" pairs, sorted by message and then by
    // recipient, so one expected string fixes both the rows and their order. With no rows,
    // coalesce gives an empty string instead of null.
    QString destinatarios()
    {
        return tdb.scalar(QStringLiteral("select coalesce(string_agg(menspara_mens_cod || '>' || menspara_para, ' ' "
                                         "order by menspara_mens_cod, menspara_para), '') from mens_para"));
    }
};

TEST_F(MensagensTest, ARecipientChosenTwiceGetsOneRow)
{
    TMensagem m;
    m.Assunto = QStringLiteral("Ordem de Produção");
    m.Texto[0] = QStringLiteral("Existe uma nova Ordem de Produção.");
    m.AdicionaDestinatario(102);
    m.AdicionaDestinatario(900);
    // 102 is added a second time, yet the listing below has a single 102 row, so each distinct
    // recipient is written once.
    m.AdicionaDestinatario(102);
    m.Gravar();
    EXPECT_GT(m.Codigo, 0);
    // If Gravar hands out code 7, for example, the listing must read "7>102 7>900".
    EXPECT_EQ(destinatarios(), QStringLiteral("%1>102 %1>900").arg(m.Codigo));
    // No sender was set on the message, yet the row names 101, the current user of the fixture.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select mens_de || ' ' || mens_assunto from mensagem")),
              QStringLiteral("101 Ordem de Produção"));
}

TEST_F(MensagensTest, InsideAnotherOwnersTransactionTheMessageLeavesTheDecisionToIt)
{
    const int dono = 0;
    // The transaction is opened with the address of a local as its owner token, and the message is
    // saved inside it.
    TControleTransacao::IniciarTransacao(&dono);
    TMensagem m;
    m.Assunto = QStringLiteral("X");
    m.AdicionaDestinatario(102);
    m.Gravar();
    // After the owner undoes the transaction no message row may remain, which holds only if Gravar
    // left the commit to the transaction that was already open.
    TControleTransacao::DesfazerTransacao(&dono);
    EXPECT_EQ(tdb.scalar(QStringLiteral("select count(*) from mensagem")), QStringLiteral("0"));
}

TEST_F(MensagensTest, ANewMessageNeedsRecipientSubjectAndSomeText)
{
    NovaMensagem nova;
    // The checks run in the order recipient, subject, text, and the first one that fails supplies
    // the message; an empty NovaMensagem fails on the recipient.
    EXPECT_EQ(kv::ValidaNovaMensagem(nova), QStringLiteral("Informe o destinário!"));
    nova.codigos << QStringLiteral("102");
    // A subject made only of blanks counts as missing.
    nova.assunto = QStringLiteral("   ");
    EXPECT_EQ(kv::ValidaNovaMensagem(nova), QStringLiteral("Informe o assunto!"));
    nova.assunto = QStringLiteral("Reunião");
    nova.texto[0] = QStringLiteral("  ");
    EXPECT_EQ(kv::ValidaNovaMensagem(nova), QStringLiteral("Informe o texto da mensagem!"));
    // Text only in the fifth line is enough.
    nova.texto[4] = QStringLiteral("às 10h");
    EXPECT_EQ(kv::ValidaNovaMensagem(nova), QString());

    // A duplicate 102 and the non-numeric "abc" are added. The expected "1>0 1>102" shows the
    // first message, code 1, with the duplicate stored once and "abc" stored as recipient 0.
    nova.codigos << QStringLiteral("102") << QStringLiteral("abc");
    kv::EnviaMensagem(nova);
    EXPECT_EQ(destinatarios(), QStringLiteral("1>0 1>102"));
    // The blank first line is saved as typed; only the check ignores blanks.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select mens_texto1 || '|' || mens_texto5 from mensagem")),
              QStringLiteral("  |às 10h"));
}

TEST_F(MensagensTest, ReadingAndRemovingChangeOnlyTheRecipientsRow)
{
    // Message 5 is sent from 102 to 101 and 900, and both recipient rows have null received and
    // deleted dates.
    tdb.exec(QStringLiteral("insert into mensagem (mens_cod, mens_dtlan, mens_de, mens_assunto, mens_texto1) values "
                            "(5, now(), 102, 'Oi', 'Linha');"
                            "insert into mens_para values (5, 101, null, null), (5, 900, null, null)"));
    // Only the row of the current user 101 counts, so there is one new message.
    EXPECT_EQ(kv::ContaMensagensNovas(), 1);
    kv::MarcaMensagemLida(5);
    EXPECT_EQ(kv::ContaMensagensNovas(), 0);
    // Removal sets the deleted date and keeps the row, as the query below shows.
    kv::ExcluiMensagemRecebida(5);
    EXPECT_EQ(tdb.scalar(QStringLiteral("select (menspara_dtreceb is not null) || ' ' || (menspara_dtexc is not null) "
                                        "from mens_para where menspara_para = 101")),
              QStringLiteral("true true"));
    // The received-messages query is wrapped as a subquery so its rows can be counted; the removed
    // message is no longer listed.
    auto recebidas = [this] { return tdb.scalar(QStringLiteral("select count(*) from (") + kv::SqlMensagensRecebidas()
                                                + QStringLiteral(") t")); };
    EXPECT_EQ(recebidas(), QStringLiteral("0"));
    // The sender still sees both recipients, one row each.
    CodigoUsuario = 102;
    // As sender 102, the sent query returns a named row for each recipient, with 101 read and 900
    // still unread.
    EXPECT_EQ(tdb.scalar(QStringLiteral("select string_agg(para || ':' || (menspara_dtreceb is not null), ',' order by "
                                        "para) from (") + kv::SqlMensagensEnviadas() + QStringLiteral(") t")),
              QStringLiteral("ANA:true,SUPORTE:false"));
}

TEST(MensagensTexto, TheIndicatorSpeaksOfOneOrMoreMessages)
{
    // Zero, one and more than one each get their own wording: singular for 1, and the plural with
    // the count for 2.
    EXPECT_EQ(kv::TextoMensagensNovas(0), QStringLiteral("Não há mensagens novas pra você."));
    EXPECT_EQ(kv::TextoMensagensNovas(1), QStringLiteral("Há 1 nova mensagem pra você."));
    EXPECT_EQ(kv::TextoMensagensNovas(2), QStringLiteral("Há 2 novas mensagens pra você."));
}

} // namespace
