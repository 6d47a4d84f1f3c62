// The news: the import from the service (served here by a local HTTP server),
// the JSON values, the tags and the items a user sees.

#include "shell/Noticias.h"

#include "shell/tests/ApoioPrincipal.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

using kv::test::BasePrincipalTest;

// Answers every request with the same JSON body and records the paths and
// the Accept header asked for.
class ServidorNoticias
{
public:
    // Listens on a free local port from construction on. Each connection gathers bytes until a
    // blank line ends the headers, records the request, answers with the fixed body and then
    // closes. Any request body is never waited for.
    explicit ServidorNoticias(QByteArray corpo) : m_corpo(std::move(corpo))
    {
        m_servidor.listen(QHostAddress::LocalHost);
        QObject::connect(&m_servidor, &QTcpServer::newConnection, [this] {
            QTcpSocket *s = m_servidor.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                m_pedido += s->readAll();
                // A request can arrive over several reads and is complete only once the header
                // terminator is in the buffer.
                if (!m_pedido.contains("\r\n\r\n"))
                    return;
                pedidos << m_pedido;
                m_pedido.clear();
                // Content-Length together with Connection: close tells the client exactly where
                // the body ends.
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                         + QByteArray::number(m_corpo.size()) + "\r\n\r\n" + m_corpo);
                s->disconnectFromHost();
            });
        });
    }
    QString endereco() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_servidor.serverPort()); }

    QList<QByteArray> pedidos;

private:
    QTcpServer m_servidor;
    QByteArray m_corpo;
    QByteArray m_pedido;
};

// A local port where nothing listens.
QString enderecoFechado()
{
    // The listener is closed when s goes out of scope, so nothing listens on the returned port
    // afterwards.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1").arg(s.serverPort());
}

class NoticiasTest : public BasePrincipalTest
{
protected:
    // Both addresses are pointed at closed ports after each test, so no later test reaches a
    // server from this one.
    ~NoticiasTest() override { kv::DefineEnderecosNovidades(enderecoFechado(), enderecoFechado()); }
    QString noticias()
    {
        // Lists each news row as id:title:priority:active, ordered by id, and gives an empty
        // string when there are none.
        return tdb.scalar(QStringLiteral("select coalesce(string_agg(id_news || ':' || titulo || ':' || prioridade || ':' "
                                         "|| ativo, ' ' order by id_news), '') from news"));
    }
};

TEST_F(NoticiasTest, TheSecondAddressServesWhenTheFirstFails)
{
    // The item whose id is "x" and the item with no id are skipped; only ids 1 and 2 reach the
    // table. The string "0" is stored as false for 2, and a comma inside a quoted message does not
    // split the item.
    ServidorNoticias servidor(
        R"([{"id_news":1,"titulo":"Nova versão","mensagem":"<b>Novo</b>","data_publicacao":"2026-01-10 08:00:00","prioridade":2,"ativo":true},)"
        R"({"id_news":"x","titulo":"sem número"},{"titulo":"sem id"},)"
        R"({"id_news":2,"titulo":"Aviso","mensagem":"Texto, com vírgula","data_publicacao":"2026-01-11","prioridade":0,"ativo":"0"}])");
    // The first address has no listener, so the import falls back to the second; exactly one
    // recorded request means only the fallback reached this server.
    kv::DefineEnderecosNovidades(enderecoFechado(), servidor.endereco());
    ImportaNovidades();
    EXPECT_EQ(noticias(), QStringLiteral("1:Nova versão:2:true 2:Aviso:0:false"));
    ASSERT_EQ(servidor.pedidos.size(), 1);
    EXPECT_TRUE(servidor.pedidos[0].startsWith("GET /admin/news/export/kelvora HTTP/1.1"));
    EXPECT_TRUE(servidor.pedidos[0].contains("Accept: application/json"));
}

// An answer larger than any list of news is not read: nothing is imported.
TEST_F(NoticiasTest, AnOversizedAnswerImportsNothing)
{
    QByteArray corpo = R"([{"id_news":9,"titulo":"Grande","data_publicacao":"2026-01-10","prioridade":1,"ativo":1,)"
                       R"("mensagem":")";
    // A message of more than 2 MiB makes the answer larger than the limit, and the table must stay
    // empty.
    corpo += QByteArray(2 * 1024 * 1024, 'x') + R"("}])";
    ServidorNoticias servidor(corpo);
    kv::DefineEnderecosNovidades(servidor.endereco(), enderecoFechado());
    ImportaNovidades();
    EXPECT_EQ(noticias(), QString());
}

TEST_F(NoticiasTest, ImportingAgainUpdatesAndAnEmptyListWritesNothing)
{
    kv::ImportaTextoNovidades(QStringLiteral(R"([{"id_news":1,"titulo":"A","data_publicacao":"2026-01-01","prioridade":1,"ativo":1}])"));
    // Importing the same id again replaces its title and priority. Blanks around the list are
    // accepted, and the string "true" counts as active.
    kv::ImportaTextoNovidades(QStringLiteral(R"( [{"id_news":1,"titulo":"B","data_publicacao":"2026-01-02","prioridade":3,"ativo":"true"}] )"));
    // An empty list and blank text each leave the stored row as it was.
    kv::ImportaTextoNovidades(QStringLiteral("[]"));
    kv::ImportaTextoNovidades(QStringLiteral("  "));
    EXPECT_EQ(noticias(), QStringLiteral("1:B:3:true"));
    // A value the server cannot convert ends the import; what came before stays.
    EXPECT_THROW(kv::ImportaTextoNovidades(QStringLiteral(
                     R"([{"id_news":3,"titulo":"C","data_publicacao":"2026-01-03","prioridade":0,"ativo":1},)"
                     R"({"id_news":4,"titulo":"D","data_publicacao":"ontem","prioridade":0,"ativo":1}])")),
                 std::exception);
    EXPECT_EQ(noticias(), QStringLiteral("1:B:3:true 3:C:0:true"));
    // Item 3 is removed so the last check shows that the failing fetch adds nothing.
    tdb.exec(QStringLiteral("delete from news where id_news = 3"));
    // Both addresses failing end the import silently.
    kv::DefineEnderecosNovidades(enderecoFechado(), enderecoFechado());
    kv::ModalScript semDialogos;
    ImportaNovidades();
    EXPECT_EQ(noticias(), QStringLiteral("1:B:3:true"));
}

TEST(ValorJSON, ReadsQuotedAndBareValues)
{
    // Carries a blank after the colon of id_news, a blank after 12 before the comma, and a title
    // with escaped quotes.
    const QString objeto = QStringLiteral(R"({"id_news": 5,"titulo":"Diz \"oi\"","n":12 ,"ativo":true})");
    // The blank before the comma does not belong to the value.
    EXPECT_EQ(ValorJSON(QStringLiteral("n"), objeto), QStringLiteral("12"));
    EXPECT_EQ(ValorJSON(QStringLiteral("ativo"), objeto), QStringLiteral("true"));
    // Escapes are not read: the escaped quote ends the value.
    EXPECT_EQ(ValorJSON(QStringLiteral("titulo"), objeto), QStringLiteral("Diz \\"));
    // A blank between the key and the colon hides the key.
    EXPECT_EQ(ValorJSON(QStringLiteral("prioridade"), objeto), QString());
    // The blank after the colon is skipped, so the value is 5.
    EXPECT_EQ(ValorJSON(QStringLiteral("id_news"), objeto), QStringLiteral("5"));
}

TEST(RemoveTagsHTML, LeavesTheTextWithoutTagsAndDoubleBreaks)
{
    EXPECT_EQ(RemoveTagsHTML(QStringLiteral("<b>Novo</b>")), QStringLiteral("Novo"));
    // Tags are removed, the outer blanks are trimmed and the doubled line break collapses to one.
    EXPECT_EQ(RemoveTagsHTML(QStringLiteral(" <p>Um</p>\r\n\r\nDois ")), QStringLiteral("Um\r\nDois"));
    // A lone "<" with no closing ">" is left untouched.
    EXPECT_EQ(RemoveTagsHTML(QStringLiteral("a < b")), QStringLiteral("a < b"));
}

TEST_F(NoticiasTest, TheUserSeesTheTenRecentActiveItemsNotDismissed)
{
    // Twelve items one hour apart with priority g mod 3, plus id 20 older than 60 days, id 21
    // inactive and id 22 already seen by user 101.
    tdb.exec(QStringLiteral(
        "insert into news select g, 'N' || g, '', now() - (g || ' hour')::interval, (g % 3)::int2, true "
        "from generate_series(1, 12) g;"
        "insert into news values (20, 'antiga', '', now() - interval '61 days', 2, true),"
        " (21, 'inativa', '', now(), 2, false), (22, 'vista', '', now(), 2, true);"
        "insert into news_visto values (22, 101)"));
    // Twelve items qualify but only ten come back, so the two oldest of priority 0, 9 and 12, are
    // dropped. Ids 20, 21 and 22 are left out for age, inactivity and having been seen.
    QStringList ids;
    for (const TNewsItem &item : CarregaNovidades())
        ids << QString::number(item.id);
    // Priority 2 first (2, 5, 8, 11), then 1 (1, 4, 7, 10), then 0 (3, 6), newest first.
    EXPECT_EQ(ids.join(QLatin1Char(',')), QStringLiteral("2,5,8,11,1,4,7,10,3,6"));
    RegistraNovidadeVista(2);
    // Registering the same item twice must not throw; afterwards 2 is hidden and 5 leads.
    RegistraNovidadeVista(2);
    EXPECT_EQ(CarregaNovidades().first().id, 5);
}

} // namespace
