// Supplier allowance contracts: the contract and its invoices saved
// together under the contract's new code, the invoice lookup limited to the
// supplier's live invoices of the company, and the contract's print.

#include "commercial/commissions/TFormContratoVerba.h"

#include "commercial/commissions/tests/ApoioComissoes.h"
#include "core/GanchosImpressao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace {

// Supplier 20 with invoices 100 and 101 in company 1, 102 in company 2 and
// 103 cancelled; supplier 21 with invoice 105.
struct Contratos : ::testing::Test, kv::test::BancoComissoes {
    // The QPointer lets the destructor delete the screen only if it still exists.
    QPointer<TFormContratoVerba> form;
    Contratos()
    {
        // Supplier 20 is in distribution 1 and supplier 21 in distribution 2. Invoice status IM is
        // found by the lookup and EX is not. The contract sequence at 60 makes the first new
        // contract 61.
        tdb.exec(R"(
insert into par (parcod, pardes, parfan) values (20, 'FORNECEDOR NORTE', 'NORTE'), (21, 'FORNECEDOR SUL', 'SUL');
insert into distri (distri_cod, distri_des) values (1, 'NORTE'), (2, 'SUL');
insert into forn (forparcod, forn_distri_cod) values (20, 1), (21, 2);
insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id) values (1, 'COMPRA', 'E', 'CO', 'NF', 1);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfsta, nfopnfcod) values
  (4001, 1, 20, 100, '1', 'IM', 1), (4002, 1, 20, 101, '1', 'IM', 1), (4004, 2, 20, 102, '1', 'IM', 1),
  (4005, 1, 20, 103, '1', 'EX', 1), (4003, 1, 21, 105, '1', 'IM', 1);
select setval('contratoverba_contratoverbacod_seq', 60);
)");
        form = new TFormContratoVerba;
        kv::test::showActive(form);
    }
    ~Contratos() override
    {
        delete form.data();
        ::Application().OnException = nullptr;
    }
    // Starts a new contract for supplier 20 with a total of 1500 covering the whole of 2026. The
    // company is not set here, and the saved row still shows 1.
    void novo()
    {
        form->tbNovoClick(nullptr);
        TQuery &q = form->QContrato;
        q.FieldByName("contratoverbaforparcod")->SetAsInteger(20);
        q.FieldByName("contratoverbatipoverba")->SetAsString("Deposito em conta");
        q.FieldByName("contratoverbavalortotal")->SetAsString("1500");
        q.FieldByName("contratoverbastatus")->SetAsString("Ativa");
        form->Dti->SetDate(QDate(2026, 1, 1));
        form->Dtf->SetDate(QDate(2026, 12, 31));
    }
    // The number typed and looked up; the messages shown.
    QStringList nota(const char *numero, std::initializer_list<const char *> respostas = {})
    {
        // BuscaNota fills EditNFCod with the invoice's code when the number is found and leaves it
        // empty otherwise.
        form->EditNFNum->SetText(QString::fromLatin1(numero));
        return respondendo(respostas, [&] { form->BuscaNota(); });
    }
    // "OK" dismisses a refusal, such as a missing invoice number.
    QStringList inclui() { return respondendo({"OK"}, [&] { form->bbIncluirClick(nullptr); }); }
    // Lists the stored invoice uses as "contract:invoice code/number/supplier", ordered by invoice
    // code.
    QString notasGravadas()
    {
        return noBanco("select string_agg(utilizacaonotacontrverbacod || ':' || utilizacaonotanfcod || '/' || "
                       "utilizacaonotanfnum || '/' || utilizacaonotanfparcod, ' ' order by utilizacaonotanfcod) from "
                       "utilizacaonota");
    }
};

TEST_F(Contratos, ANewContractIsSavedWithItsInvoicesUnderItsNewCode)
{
    novo();
    EXPECT_TRUE(nota("100").isEmpty());
    // Number 100 resolves to invoice code 4001, which belongs to supplier 20 in company 1.
    EXPECT_EQ(form->EditNFCod->Text(), "4001");
    EXPECT_TRUE(inclui().isEmpty());
    EXPECT_TRUE(nota("101").isEmpty());
    EXPECT_TRUE(inclui().isEmpty());
    // The same invoice again: the question, and the row is replaced, not
    // added.
    EXPECT_EQ(nota("100", {"&Alterar"}), QStringList{"Registro já existente. O que deseja fazer?"});
    EXPECT_TRUE(inclui().isEmpty());
    EXPECT_EQ(form->QNotas.RecordCount(), 2);
    // The earlier inclui left no number typed, so another one right away is refused.
    EXPECT_EQ(inclui(), QStringList{"Informe o N?mero da Nota."});

    EXPECT_TRUE(respondendo({"OK"}, [&] { EXPECT_TRUE(form->tbGravarClick(nullptr)); }).isEmpty());
    // The contract draws 61 from the sequence, and its invoices are written under that same code.
    EXPECT_EQ(noBanco("select contratoverbacod || ' ' || contratoverbaempparcod || ' ' || contratoverbaforparcod || ' ' "
                      "|| contratoverbavalortotal || ' ' || contratoverbadtinicio || ' ' || contratoverbadtfim || ' ' "
                      "|| contratoverbastatus from contratoverba"),
              "61 1 20 1500 2026-01-01 2026-12-31 Ativa");
    EXPECT_EQ(notasGravadas(), "61:4001/100/20 61:4002/101/20");
    // After the save the code panel shows the drawn key, and the invoice list stays loaded.
    EXPECT_EQ(form->PanelCodigo->Caption(), " Código => 61");
    EXPECT_EQ(form->QNotas.RecordCount(), 2);
}

TEST_F(Contratos, OnlyTheSuppliersLiveInvoicesOfTheCompanyAreFound)
{
    novo();
    const struct {
        const char *numero;
        bool achada;
    } casos[] = {{"100", true}, {"105", false}, {"102", false}, {"103", false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.numero);
        nota(c.numero);
        EXPECT_EQ(!form->EditNFCod->Text().isEmpty(), c.achada);
    }
}

TEST_F(Contratos, TheSupplierLookupKeepsToTheContractsDistribution)
{
    novo();
    const auto nome = [&](int fornecedor) {
        // Runs the lookup's by-code SQL for the supplier. An unknown or filtered-out supplier
        // reads as an empty string.
        return RetornaValor(form->LookupForn->SQLPorCodigo(), fornecedor).toString();
    };
    EXPECT_EQ(nome(21), "FORNECEDOR SUL");
    // With no distribution set, any supplier is found. With distribution 1, supplier 21, which is
    // in distribution 2, is not.
    form->QContrato.FieldByName("contratoverbadistri_cod")->SetAsInteger(1);
    EXPECT_EQ(nome(20), "FORNECEDOR NORTE");
    EXPECT_EQ(nome(21), "");
}

TEST_F(Contratos, AFailedSaveLeavesNothingAndCanBeSavedAgain)
{
    novo();
    nota("100");
    inclui();
    nota("101");
    inclui();
    tdb.exec("create function f_recusa() returns trigger language plpgsql as $$ begin "
             "if new.utilizacaonotanfcod = 4002 then raise exception 'nota bloqueada'; end if; return new; end $$;"
             "create trigger recusa before insert on utilizacaonota for each row execute function f_recusa()");
    // The second invoice's insert fails, and the contract row written before it is gone too, so
    // the whole save is undone.
    const QStringList textos = respondendo({"OK"}, [&] { EXPECT_FALSE(form->tbGravarClick(nullptr)); });
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].contains("nota bloqueada")) << textos[0].toStdString();
    EXPECT_EQ(noBanco("select count(*) from contratoverba"), "0");
    EXPECT_EQ(notasGravadas(), "");

    tdb.exec("drop trigger recusa on utilizacaonota");
    // Saving the same data again succeeds and still yields code 61.
    EXPECT_TRUE(form->tbGravarClick(nullptr));
    EXPECT_EQ(noBanco("select count(*) from contratoverba"), "1");
    EXPECT_EQ(notasGravadas(), "61:4001/100/20 61:4002/101/20");

    // Removing an invoice and saving again writes the removal.
    form->tbAlterarClick(nullptr);
    ASSERT_TRUE(form->QNotas.Locate("utilizacaonotanfcod", 4001));
    // "&Sim" confirms removing the located invoice from the list. Only the following save deletes
    // it from the database.
    respondendo({"&Sim"}, [&] { form->RetiraNota(); });
    EXPECT_TRUE(form->tbGravarClick(nullptr));
    EXPECT_EQ(notasGravadas(), "61:4002/101/20");
}

// Excluir deletes a contract with its invoices; a contract whose balance
// was spent stays, since its uses and the discounts they wrote into the
// payables name it.
TEST_F(Contratos, AContractIsDeletedWithItsInvoicesUnlessItsBalanceWasUsed)
{
    novo();
    nota("100");
    inclui();
    ASSERT_TRUE(form->tbGravarClick(nullptr));
    // A use of contract 61's balance, which makes the contract undeletable.
    tdb.exec("insert into utilizacaoverba (utilizacaoverbacod, utilizacaoverbacontrverbacod, utilizacaoverbanfcod, "
             "utilizacaoverbavalorutilizado, utilizacaoverbatipouso, utilizacaoverbasta) values (1, 61, 0, 40, "
             "'Desconto', 'LA')");
    // The question names the contract's code in quotes, after a double space.
    const QString pergunta = QStringLiteral("tem certeza que deseja excluir  \n\"61\"?");
    const QStringList textos = respondendo({"&Sim", "OK"}, [&] { form->tbExcluir->Click(); });
    ASSERT_EQ(textos.size(), 2);
    EXPECT_EQ(textos[0], pergunta);
    // The refusal names the table of balance uses, and the contract and its invoice stay both
    // stored and shown.
    EXPECT_TRUE(textos[1].contains("Utilização de Verba")) << textos[1].toStdString();
    EXPECT_EQ(noBanco("select count(*) from contratoverba"), "1");
    EXPECT_EQ(notasGravadas(), "61:4001/100/20");
    EXPECT_EQ(form->PanelCodigo->Caption(), " Código => 61") << "the contract stays shown";

    tdb.exec("delete from utilizacaoverba");
    // With the use removed, only the question appears, and the contract goes together with its
    // invoices.
    EXPECT_EQ(respondendo({"&Sim", "OK"}, [&] { form->tbExcluir->Click(); }), QStringList{pergunta});
    EXPECT_EQ(noBanco("select count(*) from contratoverba"), "0");
    EXPECT_EQ(notasGravadas(), "");
}

TEST_F(Contratos, PrintingHandsTheContractToTheRunner)
{
    QString nome, parametros, formato;
    // Replaces the report runner and captures the report name, parameters and format. The fourth
    // argument is ignored.
    kv::ExecutaRelatorioJasperHook = [&](const QString &r, const QString &p, const QString &f, const QString &) {
        nome = r;
        parametros = p;
        formato = f;
    };
    // The contract is inserted directly and shown by its code, without going through the screen's
    // save.
    tdb.exec("insert into contratoverba (contratoverbacod, contratoverbaforparcod) values (7, 20)");
    form->MostraContrato(7);
    form->tbImprimirClick(nullptr);
    EXPECT_EQ(nome, "th_contrato_verba");
    // The parameters carry the user code and the contract code 7.
    EXPECT_EQ(parametros, " P_USU=9 P_VERBA=7");
    EXPECT_EQ(formato, "VIS");
    // Resetting the hook keeps later tests from calling a lambda whose captured locals no longer
    // exist.
    kv::ExecutaRelatorioJasperHook = nullptr;
}

} // namespace
