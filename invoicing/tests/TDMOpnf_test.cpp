// The rules of the operation data module, as one table of refusals (each
// with its message and the field it lands on, nothing written) and one of
// saves that go through; and the deletion guards.

#include "invoicing/records/TDMOpnf.h"

#include "core/ValidarCampo.h"
#include "invoicing/tests/ApoioOperacoes.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets the database from BancoDeTela with the operation fixture loaded and runs as
// company 10, which is why every query below on eol filters on eolempparcod = 10.
struct ModuloOperacoes : ::testing::Test, kv::test::BancoDeTela {
    ModuloOperacoes()
    {
        // The current company is set before any module is built; the destructor puts it back to 0
        // so it does not reach other tests.
        CodigoEmpresa = 10;
        // The cases rely on these fixture rows: operation 5 is used by invoices with status GC and
        // layout 41, 6 only by cancelled invoices, 7 has type CF and a split, and 8 is free with
        // links for companies 10 and 11.
        tdb.exec(kv::test::kOperacoes);
    }
    ~ModuloOperacoes() override { CodigoEmpresa = 0; }

    static TField *campo(TDataSet &ds, const char *nome) { return ds.FieldByName(QString::fromLatin1(nome)); }
    static void abre(TDMOpnf &dm, int codigo)
    {
        // Closing first makes Open run the query again with the new parameter instead of leaving
        // the previously opened row.
        dm.QOpnf.Close();
        dm.QOpnf.Params[0].SetAsInteger(codigo);
        dm.QOpnf.Open();
    }
    // A new operation that every rule accepts.
    static void nova(TDMOpnf &dm, int codigo)
    {
        // Fills only what every rule asks for: code, description, type VE, account 1 and layout 41
        // on the QEOL link. Each refusal case below changes one thing from this base.
        dm.Novo();
        campo(dm.QOpnf, "opnfcod")->SetAsInteger(codigo);
        campo(dm.QOpnf, "opnfdes")->SetAsString(QStringLiteral("NOVA"));
        campo(dm.QOpnf, "opnftopnfcod")->SetAsString(QStringLiteral("VE"));
        campo(dm.QOpnf, "opnf_conta_id")->SetAsInteger(1);
        campo(dm.QEOL, "eollaycod")->SetAsInteger(41);
    }
    static void altera(TDMOpnf &dm, int codigo)
    {
        // Opens the stored row and puts it in edit, so the rules compare the changes against what
        // is stored.
        abre(dm, codigo);
        dm.Alterar();
    }
};

using Preparo = std::function<void(TDMOpnf &)>;

// Every case must make Post throw TExcecaoDataSet naming the field. Where devolvido is set, the
// module also puts the stored value back in that field: status GC, layout 41.
TEST_F(ModuloOperacoes, EachRuleRefusesOnItsFieldAndWritesNothing)
{
    const struct {
        const char *caso;
        Preparo prepara;
        const char *mensagem;
        const char *campo;
        const char *devolvido;  // the value put back, or null
    } casos[] = {
        {"code 0", [](TDMOpnf &dm) { nova(dm, 0); },
         "É necessário preencher o Número da Operação com um valor maior que zero.", "opnfcod", nullptr},
        {"a code another operation has",
         [](TDMOpnf &dm) { nova(dm, 5); }, "Código de Operação da Nota Fiscal já cadastrado.", "opnfcod", nullptr},
        {"an operation's code changed to another's",
         [](TDMOpnf &dm) {
             // Changing 8 to 7 collides with another stored operation, so the uniqueness check
             // must look at the new code, not just at new rows.
             altera(dm, 8);
             campo(dm.QOpnf, "opnfcod")->SetAsInteger(7);
         },
         "Código de Operação da Nota Fiscal já cadastrado.", "opnfcod", nullptr},
        {"its own CFOPs with only the one for non-contributors",
         [](TDMOpnf &dm) {
             nova(dm, 20);
             campo(dm.QOpnf, "opnfcfop")->SetAsString(QStringLiteral("S"));
             // With its own CFOPs flagged, the non-contributor CFOP alone is not enough, and the
             // refusal lands on opnfcfopcode.
             campo(dm.QOpnf, "opnfcfopcodincontricms")->SetAsInteger(6108);
         },
         "Informe os C.F.O.P.s da Operação da Nota Fiscal.", "opnfcfopcode", nullptr},
        {"its own tax groups with only the interstate one",
         [](TDMOpnf &dm) {
             nova(dm, 20);
             campo(dm.QOpnf, "opnfgt")->SetAsString(QStringLiteral("S"));
             campo(dm.QOpnf, "opnfgtcodi")->SetAsInteger(3);
         },
         "Informe os Grupos de Tributações da Operação da Nota Fiscal.", "opnfgtcode", nullptr},
        {"type SE without expense split",
         [](TDMOpnf &dm) {
             nova(dm, 20);
             campo(dm.QOpnf, "opnftopnfcod")->SetAsString(QStringLiteral("SE"));
         },
         "Informe o tipo de rateio.", "opnftrat", nullptr},
        {"type CF with its split taken away",
         [](TDMOpnf &dm) {
             // Taking the split away from a stored CF operation is refused just like a new SE
             // without one.
             altera(dm, 7);
             campo(dm.QOpnf, "opnftrat")->Clear();
         },
         "Informe o tipo de rateio.", "opnftrat", nullptr},
        {"no layout", [](TDMOpnf &dm) {
             nova(dm, 20);
             campo(dm.QEOL, "eollaycod")->Clear();
         },
         "É obrigatório o preenchimento do campo \"Layout\"", "eollaycod", nullptr},
        {"the status of an operation an invoice uses",
         [](TDMOpnf &dm) {
             altera(dm, 5);
             campo(dm.QOpnf, "opnfsta")->SetAsString(QStringLiteral("G"));
         },
         "Essa operação já possui notas faturadas. O Status não pode ser alterado.", "opnfsta", "GC"},
        {"the layout of an operation an invoice uses",
         [](TDMOpnf &dm) {
             // The description change alone would pass; the layout change is refused on the QEOL
             // field and reset to 41.
             altera(dm, 5);
             campo(dm.QOpnf, "opnfdes")->SetAsString(QStringLiteral("VENDA NOVA"));
             campo(dm.QEOL, "eollaycod")->SetAsInteger(42);
         },
         "Essa operação já possui notas faturadas. O Layout não pode ser alterado.", "eollaycod", "41"},
    };
    // Taken once for all cases, so anything a refused save wrote would also show in every later
    // comparison.
    const QString antes = kv::test::OperacoesGravadas(tdb);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // A fresh module per case keeps the state left by one refused Post out of the next case.
        TDMOpnf dm(nullptr);
        c.prepara(dm);
        try {
            dm.QOpnf.Post();
            ADD_FAILURE() << "saved";
        } catch (const TExcecaoDataSet &e) {
            EXPECT_EQ(e.Message(), c.mensagem);
            // ASSERT leaves the whole test, so the remaining cases do not run if a refusal names
            // no field.
            ASSERT_NE(e.Campo(), nullptr);
            EXPECT_EQ(e.Campo()->FieldName(), c.campo);
            if (c.devolvido)
                EXPECT_EQ(e.Campo()->AsString(), c.devolvido);
        }
        // The dataset must stay in edit or insert after a refusal, so the user can correct the
        // field and post again.
        EXPECT_TRUE(dm.QOpnf.State() == dsEdit || dm.QOpnf.State() == dsInsert) << "no longer editing";
        EXPECT_EQ(kv::test::OperacoesGravadas(tdb), antes);
        // No transaction may be left open after a refusal.
        EXPECT_FALSE(db.InTransaction());
    }
}

// Each accepted save is read back by joining opnf with its eol link for company 10. For example
// "CT-41" means type CT, no split (coalesce gives the dash) and layout 41.
TEST_F(ModuloOperacoes, WhatTheRulesAllowIsWrittenWithItsLayoutLink)
{
    const struct {
        const char *caso;
        Preparo prepara;
        const char *consulta;
        const char *esperado;
    } casos[] = {
        {"type CT without expense split",
         [](TDMOpnf &dm) {
             nova(dm, 21);
             // Type CT, unlike SE and CF, is accepted without a split.
             campo(dm.QOpnf, "opnftopnfcod")->SetAsString(QStringLiteral("CT"));
         },
         "select opnftopnfcod || coalesce(opnftrat, '-') || eollaycod from opnf join eol on eolopnfcod = opnfcod "
         "and eolempparcod = 10 where opnfcod = 21",
         "CT-41"},
        {"type SE with its split",
         [](TDMOpnf &dm) {
             nova(dm, 22);
             campo(dm.QOpnf, "opnftopnfcod")->SetAsString(QStringLiteral("SE"));
             campo(dm.QOpnf, "opnftrat")->SetAsString(QStringLiteral("P"));
             campo(dm.QEOL, "eol_vende_cpf")->SetAsString(QStringLiteral("S"));
         },
         "select opnftrat || eollaycod || eol_vende_cpf from opnf join eol on eolopnfcod = opnfcod and "
         "eolempparcod = 10 where opnfcod = 22",
         "P41S"},
        {"the status of an operation only cancelled invoices use",
         [](TDMOpnf &dm) {
             // Invoices that are all cancelled do not block status or layout changes.
             altera(dm, 6);
             campo(dm.QOpnf, "opnfsta")->SetAsString(QStringLiteral("G"));
         },
         "select trim(opnfsta) from opnf where opnfcod = 6", "G"},
        {"the layout of an operation only cancelled invoices use",
         [](TDMOpnf &dm) {
             altera(dm, 6);
             campo(dm.QEOL, "eollaycod")->SetAsInteger(42);
         },
         "select eollaycod from eol where eolopnfcod = 6 and eolempparcod = 10", "42"},
        {"an operation an invoice uses, status and layout kept",
         [](TDMOpnf &dm) {
             // Only the description changes; the expected "VENDA A PRAZOGC41" shows that status GC
             // and layout 41 stay.
             altera(dm, 5);
             campo(dm.QOpnf, "opnfdes")->SetAsString(QStringLiteral("VENDA A PRAZO"));
         },
         "select opnfdes || opnfsta || eollaycod from opnf join eol on eolopnfcod = opnfcod and eolempparcod = 10 "
         "where opnfcod = 5",
         "VENDA A PRAZOGC41"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TDMOpnf dm(nullptr);
        c.prepara(dm);
        dm.QOpnf.Post();
        EXPECT_EQ(noBanco(c.consulta), c.esperado);
        // Neither dataset keeps pending updates: the operation and its layout link are both
        // written by the one Post.
        EXPECT_FALSE(dm.QOpnf.UpdatesPending());
        EXPECT_FALSE(dm.QEOL.UpdatesPending());
        EXPECT_FALSE(db.InTransaction());
    }
}

// Operations 5 and 6 are refused because invoices use them (even cancelled ones), and 7 because
// other expenses use it. Operation 8 is deleted.
TEST_F(ModuloOperacoes, AnOperationInUseIsNotDeletedAndAFreeOneGoesWithItsLink)
{
    const struct {
        int operacao;
        const char *recusa;  // null: deleted
    } casos[] = {
        {5, "Exclusão Rejeitada. Operação da Nota está sendo utilizada em Notas Fiscais!"},
        {6, "Exclusão Rejeitada. Operação da Nota está sendo utilizada em Notas Fiscais!"},
        {7, "Exclusão Rejeitada. Operação da Nota está sendo utilizada em Outras Despesas da Nota Fiscal!"},
        {8, nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.operacao);
        const QString antes = kv::test::OperacoesGravadas(tdb);
        TDMOpnf dm(nullptr);
        abre(dm, c.operacao);
        if (c.recusa) {
            try {
                dm.QOpnf.Delete();
                ADD_FAILURE() << "deleted";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), c.recusa);
            }
            // A refused deletion must leave the operation and its links as they were.
            EXPECT_EQ(kv::test::OperacoesGravadas(tdb), antes);
        } else {
            dm.QOpnf.Delete();
            // The operation row is gone, while the link of company 11 remains.
            EXPECT_EQ(noBanco("select count(*) from opnf where opnfcod = 8"), "0");
            // Only the current company's link goes with it.
            EXPECT_EQ(noBanco("select string_agg(eolempparcod::text, ',') from eol where eolopnfcod = 8"), "11");
        }
    }
}

} // namespace
