/*
 * Tests the document helpers. They cover CPF and CNPJ validation, including alphanumeric CNPJ,
 * both on plain text and on a line edit, and the printed forms and field masks of these documents.
 * They also cover state registration checks, codes with appended check digits, and access keys
 * with their check digit. The remaining tests cover CMC7 cheque band decoding and a
 * partner-register check whose rules depend on the active form's name. Database tests run against
 * a disposable test database, and ModalScript answers each dialog and records it for inspection.
 */
#include "core/Documentos.h"

#include "core/FormAtivo.h"
#include "core/Sessao.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ModalScript.h"
#include "platform/util/BaseException.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Documentos, ValidaDocumentoByKind)
{
    struct Caso {
        const char *texto;
        const char *tipo;
        bool valido;
    };
    // From the cases: type F accepts only a CPF, J only a CNPJ and A either one. An unknown type
    // or empty text is refused, and a CNPJ given under F is refused.
    const Caso casos[] = {
        {"123.456.789-09", "F", true},
        {"123.456.789-08", "F", false},
        {"00000000000", "F", true}, // only the partner registers refuse it
        {"123.456.789-09", "A", true},
        {"12.345.678/0001-95", "A", true},
        {"12.345.678/0001-95", "J", true},
        {"12.345.678/0001-94", "J", false},
        {"12345678000195", "F", false},
        // Alphanumeric CNPJ: its check digits are checked as well.
        {"12.ABC.345/01DE-35", "J", true},
        {"12.abc.345/01de-35", "A", true},
        {"12.ABC.345/01DE-36", "J", false},
        {"12.ABC.345/01DE-3", "J", false}, // 13 characters
        {"12345678909", "X", false},
        {"", "F", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ValidaDocumento(c.texto, c.tipo), c.valido) << c.texto << " " << c.tipo;
}

TEST(Documentos, ValidaDocumentoEditPrintsOrRefuses)
{
    QLineEdit edit;
    // Fourteen unpunctuated digits under J are accepted and rewritten with the CNPJ punctuation.
    edit.setText("12345678000195");
    EXPECT_TRUE(ValidaDocumentoEdit(&edit, "J"));
    EXPECT_EQ(edit.text(), "12.345.678/0001-95");

    edit.setText("12.abc.345/01de-35");
    EXPECT_TRUE(ValidaDocumentoEdit(&edit, "A"));
    EXPECT_EQ(edit.text(), "12.abc.345/01de-35"); // an alphanumeric CNPJ stays as typed

    struct Caso {
        const char *texto;
        const char *tipo;
        const char *aviso;
    };
    const Caso recusas[] = {
        {"123.456.789-08", "F", "Informe CPF válido."},
        {"123.456.789-08", "A", "Informe CPF válido."},
        {"12.345.678/0001-94", "A", "Informe CNPJ válido."},
    };
    for (const auto &c : recusas) {
        kv::ModalScript script;
        // The script answers the warning. On each refusal the edit is cleared and exactly one
        // dialog is shown, with flags equal to 4 and text ending in the warning.
        script.result(1);
        edit.setText(c.texto);
        EXPECT_FALSE(ValidaDocumentoEdit(&edit, c.tipo));
        EXPECT_EQ(edit.text(), "");
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].flags, 4);
        EXPECT_TRUE(script.shown()[0].text.endsWith(QString::fromUtf8(c.aviso))) << c.texto;
    }
}

TEST(Documentos, PrintedFormsAndMasks)
{
    // Surrounding spaces are trimmed, and the length picks the form: 11 characters print as a CPF
    // and 14 as a CNPJ. Letters are kept in the alphanumeric form.
    EXPECT_EQ(FormataCNPJCPF(" 12345678909 "), "123.456.789-09");
    EXPECT_EQ(FormataCNPJCPF("12345678000195"), "12.345.678/0001-95");
    EXPECT_EQ(FormataCNPJCPF("12ABC34501DE35"), "12.ABC.345/01DE-35");

    kv::test::TestDatabase db;
    TDatabase database;
    database.SetConnectionString(db.conninfo());
    database.Open();
    TQuery q;
    q.SetDatabase(&database);
    // One row per case, where column m names the mask expected on parcnpjcpf after
    // MascaraDocumento. "*" clears the mask, and null leaves the previous mask in place.
    q.SQL.SetText(R"(select x as parcnpjcpf, m from (values (1, '12345678909', 'cpf'),
        (2, '12345678000195', 'cnpj'), (3, '12ABC34501DE35', 'alfa'), (4, '*', 'nenhuma'),
        (5, null, 'inalterada')) v(n, x, m) order by n)");
    q.Open();
    const QMap<QString, QString> mascaras = {
        {"cpf", MascaraCPF}, {"cnpj", MascaraCNPJ}, {"alfa", MascaraCNPJAlfanumerico},
        {"nenhuma", ""}, {"inalterada", "antes"}};
    TField *campo = q.FieldByName("parcnpjcpf");
    for (; !q.Eof(); q.Next()) {
        // The mask is reset to "antes" before each row, so a mask that MascaraDocumento leaves
        // untouched can be detected.
        campo->SetEditMask("antes");
        MascaraDocumento(campo);
        EXPECT_EQ(campo->EditMask(), mascaras.value(q.FieldByName("m")->AsString()))
            << qPrintable(q.FieldByName("m")->AsString());
    }
}

TEST(Documentos, StateRegistrationEntry)
{
    struct Caso {
        const char *ie;
        const char *uf;
        bool invalida;
    };
    // true means invalid. Punctuation and surrounding spaces are removed before the check, but a
    // leading P is kept.
    const Caso casos[] = {
        {"ISENTO", "SP", false},
        {"isento", "SP", true}, // only the exact word is exempt
        {"110.042.490.114", "SP", false},
        {"110.042.490.115", "SP", true},
        // The rural producer's P survives the reduction to digits.
        {" P-01100424.3/002 ", "SP", false},
        {"P-01100424.4/002", "SP", true},
        {"0623079040081", "MG", false},
        {"062.307.904/0081", "MG", false},
        {"", "MG", true},
    };
    for (const auto &c : casos)
        EXPECT_EQ(InscricaoEstadualInvalida(QString::fromUtf8(c.ie), c.uf), c.invalida) << c.ie;
    // The result is 0 for a valid registration and 1 for an invalid one. Without its P, the
    // producer number fails.
    EXPECT_EQ(ConsisteInscricaoEstadual("P011004243002", "SP"), 0);
    EXPECT_EQ(ConsisteInscricaoEstadual("011004243002", "SP"), 1);
}

TEST(Documentos, CheckDigitCodes)
{
    // Two check digits are appended, so 123 becomes 12360. Zero stays 0, and 99999999 raises
    // EConvertError.
    EXPECT_EQ(CodigoComDV(123), 12360);
    EXPECT_EQ(CodigoComDV(0), 0);
    // Dividing by 100 removes the two appended digits and gives back the code.
    EXPECT_EQ(CodigoComDV(1234567) / 100, 1234567);
    EXPECT_THROW(CodigoComDV(99999999), kv::EConvertError);

    // DigitoChaveAcesso takes a 43-character key and returns its check digit as text.
    // ValidaChaveAcesso wants 44 digits whose last one matches.
    EXPECT_EQ(DigitoChaveAcesso("3526041234567800019555001000000123100004567"), "2");
    EXPECT_EQ(DigitoChaveAcesso("4126071122233300018165003000004321100009876"), "5");
    EXPECT_TRUE(ValidaChaveAcesso("35260412345678000195550010000001231000045672"));
    EXPECT_FALSE(ValidaChaveAcesso("35260412345678000195550010000001231000045673"));
    EXPECT_FALSE(ValidaChaveAcesso("3526041234567800019555001000000123100004567"));
    // Anything but a digit is refused, even where the check digit matches.
    EXPECT_FALSE(ValidaChaveAcesso(QString(43, QLatin1Char(' ')) + QStringLiteral("0")));
    const QString comLetra = QStringLiteral("3526041234567800019555001000000123100004A67");
    EXPECT_FALSE(ValidaChaveAcesso(comLetra + DigitoChaveAcesso(comLetra)));
}

TEST(Documentos, DecodificaCMC7)
{
    // "<", bank, agency, a digit, "<", three digits, cheque number, a digit,
    // ">", the account field (positions 22-32), a digit, ":".
    const auto linha = [](const char *banco) {
        // The bank decides how many trailing digits of the account field make up the account, with
        // the last one shown after a hyphen. For bank 237 that is 5432101, printed as 543210-1.
        // The agency is 0345 and the cheque number is 001003.
        return QStringLiteral("<") + banco + QStringLiteral("03456<0180010035>987654321017:");
    };
    struct Caso {
        const char *banco;
        const char *conta;
    };
    const Caso casos[] = {
        {"237", "543210-1"},     // seven digits
        {"001", "6543210-1"},    // eight
        {"341", "876543210-1"},  // ten, beyond 32 bits
    };
    for (const auto &c : casos) {
        const QString l = linha(c.banco);
        ASSERT_EQ(l.size(), 34) << qPrintable(l);
        EXPECT_EQ(DecodificaCMC7(l).toStringList(),
                  QStringList({c.banco, "0345", c.conta, "001003"}))
            << qPrintable(l);
    }
    const QString boa = linha("237");
    // The replace positions are 0-based. A short line, a character other than ':' at the end, or a
    // first character other than '<' all yield an empty-string QVariant. A letter inside the
    // account field raises EConvertError instead.
    EXPECT_EQ(DecodificaCMC7(boa.left(33)), QVariant(QString()));
    EXPECT_EQ(DecodificaCMC7(QString(boa).replace(33, 1, "X")), QVariant(QString()));
    EXPECT_EQ(DecodificaCMC7(QString(boa).replace(0, 1, ">")), QVariant(QString()));
    EXPECT_THROW(DecodificaCMC7(QString(boa).replace(27, 1, "A")), kv::EConvertError);

    // The raising form: the same values, and the reason of each refusal.
    EXPECT_EQ(LeCMC7(boa), QStringList({"237", "0345", "543210-1", "001003"}));
    const struct {
        QString linha;
        const char *erro;
    } recusas[] = {
        {boa.left(33), "Banda CMC7 deve ter 34 caracteres"},
        {QString(), "Banda CMC7 deve ter 34 caracteres"},
        {QString(boa).replace(33, 1, "X"), "CMC7 Inválido"},
        {QString(boa).replace(9, 1, "1"), "CMC7 Inválido"},
    };
    for (const auto &r : recusas) {
        QString erro;
        try {
            LeCMC7(r.linha);
        } catch (const kv::BaseException &e) {
            erro = e.message();
        }
        EXPECT_EQ(erro, QString::fromUtf8(r.erro)) << qPrintable(r.linha);
    }
    EXPECT_THROW(LeCMC7(QString(boa).replace(27, 1, "A")), kv::EConvertError);
}

TEST(Documentos, PartnerRegisterRefusesAnInvalidDocument)
{
    kv::test::TestDatabase db;
    TDatabase database;
    database.SetConnectionString(db.conninfo());
    database.Open();
    // vuzov is the session's database used by the register check.
    vuzov = &database;

    QWidget form;
    // The hook makes this widget the active form, and its object name selects which rules apply.
    kv::FormAtivoHook = [&form] { return &form; };
    TQuery par;
    par.SetDatabase(&database);
    par.SQL.SetText("select parcod, parcnpjcpf from par where parcod = :0");
    par.Params[0].SetAsInteger(0);
    // With cached updates each Edit stays local, and the Cancel after each case discards it.
    par.SetCachedUpdates(true);
    par.Open();
    TQuery cli;
    cli.SetName("QueryCli");
    TDataSource fonte(&par);

    struct Caso {
        const char *form;
        const char *doc;
        const char *aviso; // empty: accepted
        QString mascara;
    };
    // From the cases: FormCli accepts a CPF or a CNPJ, including alphanumeric, but refuses
    // repeated digits. FormFun accepts a CPF or a CNPJ with valid check digits. FormEmp accepts
    // only a numeric CNPJ. Each accepted document gets the matching mask on the field.
    const Caso casos[] = {
        {"FormCli", "11111111111", "Informe um CPF válido.", {}},
        {"FormCli", "12345678909", "", MascaraCPF},
        {"FormCli", "12ABC34501DE35", "", MascaraCNPJAlfanumerico},
        {"FormCli", "12ABC34501DE36", "Informe um CNPJ válido.", {}},
        {"FormCli", "00000000000000", "Informe um CNPJ válido.", {}},
        {"FormFun", "12ABC34501DE36", "Informe um CNPJ vílido.", {}},
        {"FormFun", "12345678909", "", MascaraCPF},
        {"FormEmp", "12345678909", "Informe um CNPJ válido.", {}},
        {"FormEmp", "12ABC34501DE35", "Informe um CNPJ válido.", {}},
        {"FormEmp", "12345678000195", "", MascaraCNPJ},
    };
    for (const auto &c : casos) {
        form.setObjectName(c.form);
        par.Edit();
        par.FieldByName("parcnpjcpf")->SetAsString(c.doc);
        // The mask is cleared so that the one set on acceptance can be checked.
        par.FieldByName("parcnpjcpf")->SetEditMask({});
        kv::ModalScript script;
        // An invalid document shows exactly one warning and raises EAbort. A valid one shows no
        // dialog.
        if (*c.aviso) {
            script.result(1);
            EXPECT_THROW(ValidaDocumentoCadastro(&fonte, &cli), EAbort) << c.form << " " << c.doc;
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_TRUE(script.shown()[0].text.endsWith(QString::fromUtf8(c.aviso)))
                << qPrintable(script.shown()[0].text);
        } else {
            EXPECT_NO_THROW(ValidaDocumentoCadastro(&fonte, &cli)) << c.form << " " << c.doc;
            EXPECT_TRUE(script.shown().empty());
            EXPECT_EQ(par.FieldByName("parcnpjcpf")->EditMask(), c.mascara);
        }
        par.Cancel();
    }
    kv::FormAtivoHook = {};
    vuzov = nullptr;
}

} // namespace
