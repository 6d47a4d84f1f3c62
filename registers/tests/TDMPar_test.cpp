// The partner data module: codes from the partner sequence, the tax-number
// rule on typed values, the failed apply, and the partner that is never
// deleted.

#include "registers/TDMPar.h"

#include "core/tests/ApoioSessao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ModalScript.h"

#include <gtest/gtest.h>

namespace {

// The code followed by its two modulus-11 digits, weights 2 to 8 from the
// right, written here apart from the program's routine.
QString comDigitos(int valor)
{
    // Worked example for 5: 5×2 = 10, 10 mod 11 = 10, digit 1, giving 51. Then 1×2 + 5×3 = 17, 17
    // mod 11 = 6, digit 5, giving 515, the first case below.
    QString s = QString::number(valor);
    for (int n = 0; n < 2; ++n) {
        int soma = 0, peso = 2;
        for (int i = int(s.size()) - 1; i >= 0; --i) {
            soma += s[i].digitValue() * peso;
            // Weights go 2, 3, … 8 from the rightmost digit and then start again at 2.
            peso = peso == 8 ? 2 : peso + 1;
        }
        // The second pass runs over the code with its first digit appended.
        const int resto = soma % 11;
        // A remainder of 0 or 1 gives the digit 0.
        s += QString::number(resto < 2 ? 0 : 11 - resto);
    }
    return s;
}

class DMParTest : public kv::test::SessaoTest
{
protected:
    DMParTest() { dm.QPar.Open(); }

    // The document defaults to an asterisk, which the tax-number test shows is stored unchanged.
    void novo(const QString &documento = QStringLiteral("*"))
    {
        dm.QPar.Insert();
        campo("parcnpjcpf")->SetAsString(documento);
        campo("pardes")->SetAsString(QStringLiteral("MERCADO BOA VISTA LTDA"));
        campo("parfan")->SetAsString(QStringLiteral("BOA VISTA"));
        campo("parmuncod")->SetAsInteger(3550308);
        campo("parpaiscod")->SetAsInteger(1058);
    }
    TField *campo(const char *nome) const { return dm.QPar.FieldByName(QString::fromLatin1(nome)); }

    TDMPar dm;
};

TEST_F(DMParTest, NewPartnerCodesFollowTheCheckDigitFlag)
{
    // The flag is read from this conf row. Each case below rewrites it.
    tdb.exec("insert into conf (confempparcod, conf_usa_dv_kor_par) values (10, 'N')");
    const struct {
        const char *flag;
        int valor;
        QString codigo;
    } casos[] = {
        {"S", 5, QStringLiteral("515")},
        {"S", 1234, comDigitos(1234)},
        {"S", 21474835, comDigitos(21474835)},
        {"N", 77, QStringLiteral("77")},
        {"", 78, QStringLiteral("78")},
    };
    for (const auto &c : casos) {
        // nullif turns the empty flag into NULL. setval with false makes the next nextval return
        // the value itself.
        tdb.exec(QStringLiteral("update conf set conf_usa_dv_kor_par = nullif('%1', ''); select setval('seq_par', %2, false)")
                     .arg(QString::fromLatin1(c.flag))
                     .arg(c.valor));
        novo();
        dm.QPar.Post();
        dm.Grava();
        // S appends the two check digits. N and a null flag keep the bare sequence value.
        EXPECT_EQ(campo("parcod")->AsString(), c.codigo) << c.flag << " " << c.valor;
        // A new partner is stored with situation A and a registration date equal to the date part
        // of pardua.
        EXPECT_EQ(tdb.scalar(QStringLiteral("select parsit || ' ' || (pardcad = pardua::date)::text from par"
                                            " where parcod = %1").arg(c.codigo)),
                  "A true");
    }
}

TEST_F(DMParTest, AFailedApplyWritesNothingAndASecondSaveKeepsTheCode)
{
    // The sequence starts at 40, and a check constraint refuses the description RECUSADO so the
    // apply fails inside the database.
    tdb.exec("select setval('seq_par', 40, false);"
             " alter table par add constraint recusa_teste check (pardes <> 'RECUSADO')");
    novo();
    campo("pardes")->SetAsString(QStringLiteral("RECUSADO"));
    dm.QPar.Post();
    EXPECT_THROW(dm.Grava(), kv::BaseException);
    EXPECT_EQ(tdb.scalar("select count(*) from par"), "0");
    // The failed apply leaves the posted row pending, so it can be edited and saved again.
    EXPECT_TRUE(dm.QPar.UpdatesPending());

    dm.QPar.Edit();
    campo("pardes")->SetAsString(QStringLiteral("MERCADO BOA VISTA LTDA"));
    dm.QPar.Post();
    dm.Grava();
    // The code 40 taken on the first attempt is the one stored, not a second value from the
    // sequence.
    EXPECT_EQ(tdb.scalar("select parcod || ' ' || pardes from par"), "40 MERCADO BOA VISTA LTDA");
}

TEST_F(DMParTest, TypedTaxNumbersAreStoredReducedOrRefused)
{
    const struct {
        const char *digitado;
        const char *guardado;  // null: refused with the warning
        const char *aviso;
    } casos[] = {
        {"11.222.333/0001-81", "11222333000181", nullptr},
        {"*", "*", nullptr},
        {"529.982.247-25", "52998224725", nullptr},
        {"111.111.111-11", nullptr, "Informe um CPF válido."},
        {"12.ABC.345/01DE-35", "12ABC34501DE35", nullptr},
        {"12.ABC.345/01DE-36", nullptr, "Informe um CNPJ válido."},
        {"12ABC34501DE3", nullptr, "Informe um CNPJ válido."},
        {"11.222.333/0001-82", nullptr, "Informe um CNPJ válido."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        tdb.exec("delete from par");
        // ModalScript records the dialogs shown. result(1) is the answer given to the warning.
        kv::ModalScript script;
        if (c.aviso) {
            script.result(1);
            novo(QStringLiteral("*"));
            // The partner starts with an asterisk, and the invalid value is refused while being
            // assigned: one warning, then EAbort.
            EXPECT_THROW(campo("parcnpjcpf")->SetAsString(QString::fromUtf8(c.digitado)), EAbort);
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(corpo(script.shown()[0]), QString::fromUtf8(c.aviso));
            // Cancel drops the unfinished insert before the next case.
            dm.QPar.Cancel();
            continue;
        }
        novo(QString::fromUtf8(c.digitado));
        dm.QPar.Post();
        dm.Grava();
        // A stored value is the typed one with its punctuation removed. Letters in a CNPJ are
        // kept.
        EXPECT_EQ(tdb.scalar("select parcnpjcpf from par"), c.guardado);
        EXPECT_TRUE(script.shown().empty());
    }
}

TEST_F(DMParTest, APartnerIsNeverDeleted)
{
    tdb.exec("insert into par (parcod, parcnpjcpf, pardes, parfan, parmuncod, parpaiscod) values"
             " (515, '*', 'ANTIGO', 'ANTIGO', 1, 1058)");
    dm.QPar.Close();
    dm.QPar.Params[0].SetAsInteger(515);
    dm.QPar.Open();
    try {
        // Delete must throw. Reaching the next line fails the test.
        dm.QPar.Delete();
        FAIL() << "deleted";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Exclusão Rejeitada. Não é possível excluir um parceiro!");
    }
    // The refused delete leaves the row both in the dataset and in the table.
    EXPECT_EQ(dm.QPar.RecordCount(), 1);
    EXPECT_EQ(tdb.scalar("select count(*) from par where parcod = 515"), "1");
}

} // namespace
