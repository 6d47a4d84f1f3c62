// The cheque dialog of the counter receipt: the CMC7 line filling bank,
// agency, number and account, a blank line clearing them, a broken line
// leaving them as they were, and the confirmation of each showing.

#include "counter/cash_desk/TFormCaixaBalcaoRecebDetTEF.h"

#include "core/tests/ApoioTelas.h"
#include "platform/util/BaseException.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

struct DialogoCheque : ::testing::Test, kv::test::BancoDeTela {
    // Banks 237 and 341 are inserted so the CMC7 line can look up a bank description.
    DialogoCheque() { tdb.exec("insert into ban (bancod, bandes) values (237, 'BRADESCO'), (341, 'ITAU')"); }
    static QString campos(TFormCaixaBalcaoRecebDetTEF &d)
    {
        // The fields are joined as code, description, agency, account and number, so "||||" means
        // all five are empty.
        return QStringList{d.EditBanCod->Text(), d.EditBanDes->Text(), d.EditAg->Text(), d.EditCC->Text(),
                           d.EditNum->Text()}
            .join(u'|');
    }
};

TEST_F(DialogoCheque, TheCMC7LineFillsTheChequeAndABrokenOneKeepsIt)
{
    TFormCaixaBalcaoRecebDetTEF d;
    d.EditCMC7->SetText(QStringLiteral("<23703456<0180010035>987654321017:"));
    // The line is parsed when the field is left, through its Exit handler.
    d.EditCMC7Exit(d.EditCMC7);
    EXPECT_EQ(campos(d), "237|BRADESCO|0345|543210-1|001003");
    const struct {
        const char *linha, *erro;
    } quebradas[] = {
        {"<23703456<018001003>987654321017:", "Banda CMC7 deve ter 34 caracteres"},
        {"<23703456<0180010035>987654321017X", "CMC7 Inválido"},
    };
    for (const auto &q : quebradas) {
        d.EditCMC7->SetText(QString::fromLatin1(q.linha));
        QString erro;
        try {
            d.EditCMC7Exit(d.EditCMC7);
        } catch (const kv::BaseException &e) {
            erro = e.message();
        }
        EXPECT_EQ(erro, QString::fromUtf8(q.erro)) << q.linha;
        EXPECT_EQ(campos(d), "237|BRADESCO|0345|543210-1|001003") << q.linha;
    }
    // A line of spaces only clears all five fields.
    d.EditCMC7->SetText(QStringLiteral("   "));
    d.EditCMC7Exit(d.EditCMC7);
    EXPECT_EQ(campos(d), "||||");
}

TEST_F(DialogoCheque, OnlyOKConfirmsAndEachShowingStartsUnconfirmed)
{
    TFormCaixaBalcaoRecebDetTEF d;
    {
        kv::ModalScript script;
        // Confirmado is set again on each showing, so OK followed by Cancelar ends unconfirmed.
        script.press(QStringLiteral("&OK"));
        d.ShowModal();
    }
    EXPECT_TRUE(d.Confirmado);
    kv::ModalScript script;
    script.press(QStringLiteral("&Cancelar"));
    d.ShowModal();
    EXPECT_FALSE(d.Confirmado);
}

} // namespace
