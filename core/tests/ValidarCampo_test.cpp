// The field and control checks, their messages, and the handlers that bring
// the user to the refused field, on its tab.
#include "core/ValidarCampo.h"

#include "core/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QPointer>

#include <gtest/gtest.h>

using kv::Decimal;

// A record being inserted, its fields shown in edits spread over three tabs:
// "nome" on the first, "valor" (Tag 1) on the second, "qtd" (Tag 3, beyond
// the last tab) on the first.
class TelaAbas : public TForm
{
public:
    // Runs a query that selects typed null columns under `where false`, so it opens with the right
    // field types and no rows. Display labels and tags are set after Open because the fields exist
    // only once the query is open. TratarExcecaoDataSet reads a field's Tag as the index of the
    // tab to show, as the handler test expects.
    explicit TelaAbas(TDatabase *db)
    {
        resize(400, 300);
        Q.SetDatabase(db);
        Q.SQL.SetText(QStringLiteral("select cast(null as varchar(40)) as nome, cast(null as numeric(12,2)) as valor, "
                                     "cast(null as integer) as qtd where false"));
        Q.SetCachedUpdates(true);
        Ds.SetDataSet(&Q);
        Paginas = new TPageControl(this);
        Paginas->SetAlign(alClient);
        auto *aba0 = new TTabSheet(Paginas, QStringLiteral("Dados"));
        auto *aba1 = new TTabSheet(Paginas, QStringLiteral("Valores"));
        new TTabSheet(Paginas, QStringLiteral("Outros"));
        EditNome = edit(aba0, QStringLiteral("nome"));
        EditQtd = edit(aba0, QStringLiteral("qtd"));
        // "qtd" sits below "nome" on the same first tab, so both edits can be told apart by focus.
        EditQtd->SetTop(40);
        EditValor = edit(aba1, QStringLiteral("valor"));
        Q.Open();
        Q.FieldByName(QStringLiteral("nome"))->SetDisplayLabel(QStringLiteral("Nome"));
        Q.FieldByName(QStringLiteral("valor"))->SetDisplayLabel(QStringLiteral("Valor"));
        Q.FieldByName(QStringLiteral("valor"))->SetTag(1);
        Q.FieldByName(QStringLiteral("qtd"))->SetTag(3);
        // Insert leaves one empty record in insert state, so the tests can set field values with
        // no Edit of their own.
        Q.Insert();
    }

    TField *campo(const char *nome) { return Q.FieldByName(QString::fromLatin1(nome)); }

    TQuery Q;
    TDataSource Ds;
    TPageControl *Paginas;
    TDBEdit *EditNome;
    TDBEdit *EditQtd;
    TDBEdit *EditValor;

private:
    // Names each edit "Edit_" plus its field. focado() compares against these names.
    TDBEdit *edit(QWidget *aba, const QString &campo)
    {
        auto *e = new TDBEdit(aba);
        e->SetName(QStringLiteral("Edit_") + campo);
        e->SetBounds(8, 8, 120, 22);
        e->SetDataSource(&Ds);
        e->SetDataField(campo);
        return e;
    }
};

struct Validacao : ::testing::Test {
    kv::test::TestDatabase tdb;
    TDatabase db;
    TelaAbas *tela;
    QPointer<TelaAbas> viva;

    // Opens the test database and sets the session globals vuzov and LoginUsuario that the checks
    // and handlers read. The handler tests expect warnings that start with this login in upper
    // case. The form is shown active so that focus can actually move between its edits.
    Validacao()
    {
        db.SetConnectionString(tdb.conninfo());
        db.Open();
        vuzov = &db;
        LoginUsuario = QStringLiteral("teste");
        tela = new TelaAbas(&db);
        viva = tela;
        kv::test::showActive(tela);
    }
    ~Validacao() override
    {
        // Deleting through the QPointer gives null if the form is already gone, so the form is
        // never deleted twice. The globals are reset so that no later test sees them.
        delete viva.data();
        vuzov = nullptr;
        LoginUsuario.clear();
    }

    // Gives the name of the form's focused widget, or an empty string when none has focus.
    QString focado() const
    {
        QWidget *w = tela->focusWidget();
        return w ? w->objectName() : QString();
    }
};

namespace {

// The message of the TExcecaoDataSet the check raises ("" when it passes),
// checking that it carries the field.
QString recusaDoCampo(TField *campo, const std::function<void()> &verificacao)
{
    // Any exception other than TExcecaoDataSet goes up to the test unchanged. A check that throws
    // nothing gives an empty string, which matches the "passes" cases.
    try {
        verificacao();
    } catch (const TExcecaoDataSet &e) {
        EXPECT_EQ(e.Campo(), campo);
        return e.Message();
    }
    return QString();
}

// Does the same for control checks, with no field to compare because TExcecaoEdit carries the
// control.
QString recusaDoEdit(const std::function<void()> &verificacao)
{
    try {
        verificacao();
    } catch (const TExcecaoEdit &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

// The cases cover these rules. A null value counts as zero for MaiorQueZero. NaoNuloMaiorQueZero
// reports null before zero. Intervalo includes both bounds: 1 and 100 pass, 0.5 and 100.01 fail.
// The bounds print with two decimals and a comma, as in "1,00". TamanhoIntervalo measures text
// length: "ANA" has 3 characters, below 5, and "ANA MARIA" has 9, above 8.
TEST_F(Validacao, FieldChecksAndTheirMessages)
{
    TField *nome = tela->campo("nome");
    TField *valor = tela->campo("valor");
    const QString vazio;
    struct Caso {
        const char *caso;
        TField *campo;
        QVariant conteudo;
        std::function<void()> verificacao;
        QString mensagem;  // "" = passes
    } casos[] = {
        {"empty text", nome, QVariant(), [&] { ValidarCampo::NaoVazio(nome, vazio); }, "Preencha o campo: Nome"},
        {"caller's message", nome, QVariant(), [&] { ValidarCampo::NaoVazio(nome, QStringLiteral("Informe o nome")); },
         "Informe o nome"},
        {"filled text", nome, QStringLiteral("ANA"), [&] { ValidarCampo::NaoVazio(nome, vazio); }, ""},
        {"null", valor, QVariant(), [&] { ValidarCampo::NaoNulo(valor, vazio); }, "Preencha o campo: Valor"},
        {"null reads as zero", valor, QVariant(), [&] { ValidarCampo::MaiorQueZero(valor, vazio); },
         "O campo: Valor deve ser maior que zero"},
        {"negative", valor, Decimal(-1).toVariant(), [&] { ValidarCampo::MaiorQueZero(valor, vazio); },
         "O campo: Valor deve ser maior que zero"},
        {"null before zero", valor, QVariant(), [&] { ValidarCampo::NaoNuloMaiorQueZero(valor, vazio); },
         "Preencha o campo: Valor"},
        {"zero after null", valor, Decimal(0).toVariant(), [&] { ValidarCampo::NaoNuloMaiorQueZero(valor, vazio); },
         "O campo: Valor deve ser maior que zero"},
        {"lower bound passes", valor, Decimal(1).toVariant(),
         [&] { ValidarCampo::Intervalo(valor, vazio, Decimal(1), Decimal(100)); }, ""},
        {"upper bound passes", valor, Decimal(100).toVariant(),
         [&] { ValidarCampo::Intervalo(valor, vazio, Decimal(1), Decimal(100)); }, ""},
        {"below", valor, Decimal::fromString(u"0.5").toVariant(),
         [&] { ValidarCampo::Intervalo(valor, vazio, Decimal(1), Decimal(100)); },
         "O valor de: Valor deve ser maior que 1,00"},
        {"above", valor, Decimal::fromString(u"100.01").toVariant(),
         [&] { ValidarCampo::Intervalo(valor, vazio, Decimal(1), Decimal(100)); },
         "O valor de: Valor deve ser menor que 100,00"},
        {"text too short", nome, QStringLiteral("ANA"),
         [&] { ValidarCampo::TamanhoIntervalo(nome, vazio, Decimal(5), Decimal(1000)); },
         "O valor de: Nome deve ser maior que 5,00"},
        {"text too long", nome, QStringLiteral("ANA MARIA"),
         [&] { ValidarCampo::TamanhoIntervalo(nome, vazio, Decimal(5), Decimal(8)); },
         "O valor de: Nome deve ser menor que 8,00"},
    };
    // Cases share the two fields, so each case sets its own content before its check runs.
    for (const Caso &c : casos) {
        c.campo->SetValue(c.conteudo);
        EXPECT_EQ(recusaDoCampo(c.campo, c.verificacao), c.mensagem) << c.caso;
    }
}

TEST_F(Validacao, RefusedFieldHasTheFocusWhenTheMessageShows)
{
    tela->EditNome->SetFocus();
    // No handler runs here. The test expects the raising check itself to move focus from Edit_nome
    // to the refused field's edit.
    recusaDoCampo(tela->campo("qtd"), [&] { ValidarCampo::NaoNulo(tela->campo("qtd"), QString()); });
    EXPECT_EQ(focado(), "Edit_qtd");
}

TEST_F(Validacao, EmptyDatasetIsAPlainRefusal)
{
    // Cancel drops the inserted record and leaves the dataset with no rows.
    tela->Q.Cancel();
    try {
        ValidarCampo::DataSetNaoVazio(&tela->Q, QStringLiteral("Informe os itens"));
        FAIL() << "an empty dataset passed";
    } catch (const TExcecaoDataSet &) {
        FAIL() << "no field to bring the user to";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Informe os itens");
    }
}

TEST_F(Validacao, EditChecksNameTheControlByItsHint)
{
    // A plain control has no field, so the checks name it by its Hint ("Quantidade"). The object
    // name is not used.
    auto *edit = new TEdit(tela);
    edit->SetName(QStringLiteral("EditQtde"));
    edit->SetHint(QStringLiteral("Quantidade"));
    const QString vazio;
    struct Caso {
        QString texto;
        std::function<void()> verificacao;
        QString mensagem;
    } casos[] = {
        {"", [&] { ValidarEdit::EditNaoVazio(edit, vazio, false); }, "Preencha o campo: Quantidade"},
        {"", [&] { ValidarEdit::EditNaoVazio(edit, QStringLiteral("Outra"), false); }, "Outra"},
        {"0,00", [&] { ValidarEdit::EditMaiorQueZero(edit, vazio, false); },
         "O campo: Quantidade deve ser maior que zero"},
        {"2,5", [&] { ValidarEdit::EditMaiorQueZero(edit, vazio, false); }, ""},
        {"17.5", [&] { ValidarEdit::EditMaiorQueZero(edit, vazio, false); }, ""},
        // A text that is no number is refused as such, never read as 0 or
        // as the digits it holds.
        {"1,5.3", [&] { ValidarEdit::EditMaiorQueZero(edit, vazio, false); },
         "Valor inválido para o campo \"Quantidade\"."},
        {"10+5", [&] { ValidarEdit::EditMaiorQueZero(edit, vazio, false); },
         "Valor inválido para o campo \"Quantidade\"."},
        {"1/2", [&] { kv::NumeroDoControle(edit, QStringLiteral("Qtde.")); }, "Valor inválido para o campo \"Qtde.\"."},
        {"17.5", [&] { ASSERT_EQ(kv::NumeroDoControle(edit, QStringLiteral("Qtde.")), Decimal::fromString(u"17.5")); }, ""},
        {"", [&] { ASSERT_EQ(kv::NumeroDoControle(edit, QStringLiteral("Qtde.")), std::nullopt); }, ""},
        {"2,5", [&] { kv::InteiroDoControle(edit, QStringLiteral("Cópias")); }, "Valor inválido para o campo \"Cópias\"."},
        {"abc", [&] { kv::InteiroDoControle(edit, QStringLiteral("Cópias")); }, "Valor inválido para o campo \"Cópias\"."},
        {"12", [&] { ASSERT_EQ(kv::InteiroDoControle(edit, QStringLiteral("Cópias")), 12); }, ""},
        {"", [&] { ValidarEdit::EditNaoVazioMaiorQueZero(edit, vazio, false); }, "Preencha o campo: Quantidade"},
        {"S", [&] { ValidarEdit::EditSimOuNao(edit, QStringLiteral("Ativo")); }, ""},
        {"N", [&] { ValidarEdit::EditSimOuNao(edit, QStringLiteral("Ativo")); }, ""},
    };
    for (const Caso &c : casos) {
        edit->SetText(c.texto);
        EXPECT_EQ(recusaDoEdit(c.verificacao), c.mensagem) << c.texto.toStdString();
    }
    // EditSimOuNao accepts only upper-case "S" and "N". Lower case and an empty text get the
    // "S"/"N" message.
    for (const char *texto : {"s", "n", ""}) {
        edit->SetText(QString::fromLatin1(texto));
        EXPECT_EQ(recusaDoEdit([&] { ValidarEdit::EditSimOuNao(edit, QStringLiteral("Ativo")); }),
                  "Informe o valor para \"Ativo\", \"S\" para Sim ou \"N\" para Não")
            << texto;
    }
}

TEST_F(Validacao, RequiredFieldsReportTheFirstMissingOneByItsLabel)
{
    // Both fields are required, and focus starts on the second tab's edit. The check must report
    // "nome" first, by its label, and move focus there.
    tela->campo("nome")->SetRequired(true);
    tela->campo("valor")->SetRequired(true);
    tela->EditValor->SetFocus();
    const QString mensagem =
        recusaDoCampo(tela->campo("nome"), [&] { VerificarCamposObrigatorios(&tela->Ds); });
    EXPECT_EQ(mensagem, "É obrigatório o preenchimento do campo \"Nome\"");
    EXPECT_EQ(focado(), "Edit_nome");

    tela->campo("nome")->SetAsString(QStringLiteral("ANA"));
    EXPECT_EQ(recusaDoCampo(tela->campo("valor"), [&] { VerificarCamposObrigatorios(&tela->Ds); }),
              "É obrigatório o preenchimento do campo \"Valor\"");
    tela->campo("valor")->SetAsDecimal(Decimal(3));
    // With both fields filled nothing is thrown, so the null field passed in is never compared.
    EXPECT_EQ(recusaDoCampo(nullptr, [&] { VerificarCamposObrigatorios(&tela->Ds); }), "");
}

TEST_F(Validacao, HandlerSelectsTheFieldsTabFocusesItAndWarns)
{
    // Each result() queues one answer for the next message box. The script also records each box's
    // flags and text for the checks below.
    kv::ModalScript script;
    script.result(1);
    try {
        ValidarCampo::NaoNulo(tela->campo("valor"), QString());
    } catch (const TExcecaoDataSet &e) {
        TratarExcecaoDataSet(e, tela->Paginas);
    }
    // Tag 1 selects the second tab (index 1) before the edit there is focused.
    EXPECT_EQ(tela->Paginas->ActivePageIndex(), 1);
    EXPECT_EQ(focado(), "Edit_valor");
    EXPECT_EQ(script.last().flags, 4);
    EXPECT_EQ(script.last().text, "TESTE\nPreencha o campo: Valor");

    // A Tag beyond the last tab leaves the tab, and still focuses and warns.
    script.result(1);
    try {
        ValidarCampo::NaoNulo(tela->campo("qtd"), QString());
    } catch (const TExcecaoDataSet &e) {
        TratarExcecaoDataSet(e, tela->Paginas);
    }
    // "qtd" has Tag 3 but there are only three tabs (0 to 2), so the tab stays at 1. The field has
    // no display label, so the message uses its name.
    EXPECT_EQ(tela->Paginas->ActivePageIndex(), 1);
    EXPECT_EQ(script.last().text, "TESTE\nPreencha o campo: qtd");
    // Zero remaining shows that each queued answer was used by exactly one warning.
    EXPECT_EQ(script.remaining(), 0);
}

TEST_F(Validacao, OtherHandlersFocusClearAndWarn)
{
    kv::ModalScript script;
    script.result(1).result(1);
    // "qtd" is filled first so that clearing it can be seen.
    tela->campo("qtd")->SetAsInteger(4);
    try {
        ValidarCampo::NaoVazio(tela->campo("nome"), QStringLiteral("Plano recusado"));
    } catch (const TExcecaoDataSet &e) {
        // The handler clears the field it is given, not the refused one, then focuses the refused
        // field and warns with the caller's message.
        TratarExcecaoDataSetLimpar(e, tela->campo("qtd"));
    }
    EXPECT_TRUE(tela->campo("qtd")->IsNull());
    EXPECT_EQ(focado(), "Edit_nome");
    EXPECT_EQ(script.last().text, "TESTE\nPlano recusado");

    auto *edit = new TEdit(tela);
    edit->SetName(QStringLiteral("EditObs"));
    edit->SetHint(QStringLiteral("Observação"));
    edit->SetTop(200);
    // The control is created after the form was shown and must be shown itself. Qt does not give
    // focus to a hidden widget.
    edit->show();
    try {
        ValidarEdit::EditNaoVazio(edit, QString(), false);
    } catch (const TExcecaoEdit &e) {
        // Unlike the field checks, the control check leaves focus where it was. Only
        // TratarExcecaoEdit moves it.
        EXPECT_EQ(focado(), "Edit_nome");
        TratarExcecaoEdit(e);
    }
    EXPECT_EQ(focado(), "EditObs");
    EXPECT_EQ(script.last().flags, 4);
    EXPECT_EQ(script.last().text, "TESTE\nPreencha o campo: Observação");
}
