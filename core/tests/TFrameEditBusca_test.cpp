// The quick-search box: the condition it builds, run on the server against
// values shown as the user reads them, and its placeholder word.
#include "core/TFrameEditBusca.h"

#include "core/Sessao.h"
#include "core/RotinasForm.h"
#include "core/SqlHelpers.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

const char *const kLinha = R"(select * from (values (12, cast(1234.5 as numeric(15,2)), date '2026-03-05',
    timestamp '2026-03-05 14:07:09', cast('D''AVILA' as varchar(20))))
    t(cprcod, valor, venc, momento, nome) where 1 = 1)";

// What the user typed, as the frame keeps it after each key.
void digita(TFrameEditBusca &f, const QString &texto)
{
    f.EditBuscaEnter(f.EditBusca);
    f.EditBusca->SetText(texto);
    quint16 k = 0;
    f.EditBuscaKeyUp(f.EditBusca, k, 0);
}

} // namespace

TEST(TFrameEditBusca, ConditionMatchesTheStartOfEachColumnAsShownAndKeepsTypedTextLiteral)
{
    kv::test::TestDatabase tdb;
    TDatabase db;
    db.SetConnectionString(tdb.conninfo());
    db.Open();
    vuzov = &db;
    TQuery q;
    q.SetDatabase(&db);
    q.SQL.SetText(QString::fromUtf8(kLinha));
    q.Open();
    QList<TField *> campos;
    for (TField *f : q.Fields())
        campos << f;

    TFrameEditBusca frame;
    EXPECT_EQ(frame.FiltroSQL(campos), "");

    digita(frame, "12");
    const QString filtro = frame.FiltroSQL({q.FieldByName("cprcod")});
    EXPECT_EQ(filtro, " and (\r\n     1 <> 1 \r\n or cast(cprcod as varchar(20)) like '12%' \r\n)\r\n");

    const struct {
        const char *texto;
        bool acha;
    } casos[] = {
        {"12", true},                   // integer as text
        {"1.234,5", true},              // amount with the server's group and decimal marks
        {"1234", false},
        {"05/03/2026", true},           // date day first
        {"05/03/2026 14:07", true},     // date-time on a 24-hour clock, minutes as minutes
        {"05/03/2026 02:03", false},
        {"D'AVILA", true},              // a quote stays inside the literal
        {"D%", false},                  // wildcards typed are plain characters
        {"_2", false},
        {"\\", false},
    };
    for (const auto &c : casos) {
        digita(frame, QString::fromUtf8(c.texto));
        const QString sql = QString::fromUtf8(kLinha) + frame.FiltroSQL(campos);
        bool achou = false;
        EXPECT_NO_THROW(achou = ExisteRegistro(sql)) << c.texto;
        EXPECT_EQ(achou, c.acha) << c.texto;
    }
    vuzov = nullptr;
}

TEST(TFrameEditBusca, PlaceholderReturnsOnAnEmptyExitAndIsGoneOnEntry)
{
    TFrameEditBusca frame;
    EXPECT_EQ(frame.EditBusca->Text(), "PESQUISAR");
    EXPECT_EQ(frame.TextoBusca(), "");

    frame.EditBuscaEnter(frame.EditBusca);
    EXPECT_EQ(frame.EditBusca->Text(), "");
    EXPECT_EQ(frame.CorShape(), kv::CorCampoFocado);
    frame.EditBuscaExit(frame.EditBusca);
    EXPECT_EQ(frame.EditBusca->Text(), "PESQUISAR");
    EXPECT_EQ(frame.CorShape(), clWhite);
    EXPECT_EQ(frame.EditBusca->Font()->Style(), fsBold | fsItalic);
    // The placeholder is never taken for a search.
    EXPECT_EQ(frame.TextoBusca(), "");

    digita(frame, "ABC");
    frame.EditBuscaExit(frame.EditBusca);
    EXPECT_EQ(frame.EditBusca->Text(), "ABC");
    frame.EditBuscaEnter(frame.EditBusca);
    EXPECT_EQ(frame.EditBusca->Text(), "ABC");
}
