// The freight bill screen, headless: the checks before a bill is posted in
// their order with their messages and tabs (invoices, the CT-e key against
// number, series and carrier, the PIS rate, the tax fields, FOB without
// instalments), the save through the screen in entry and exit mode, a save
// that fails and is saved once corrected, and a bill whose title has a
// settled document.

#include "purchasing/freight/TFrmCFrete.h"

#include "core/RotinasGravacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/tests/ApoioConhecimentoFrete.h"

#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// A CT-e key of Bebidas (CNPJ 24680135000103), model 57, with the series
// and number digits given.
QString chave(const char *serie, const char *numero, const char *cnpj = "24680135000103")
{
    // The pieces give a 44-digit key: 6 fixed digits, the 14-digit CNPJ, the model 57, then the
    // 3-digit series and 9-digit number passed in, then 10 fixed digits. The check cases change
    // only the CNPJ, series or number, so each part can be compared on its own against what the
    // bill states.
    return QStringLiteral("352606") + QLatin1String(cnpj) + QStringLiteral("57") + QLatin1String(serie) +
           QLatin1String(numero) + QStringLiteral("1123456789");
}

// Each test gets a fresh fixture: the constructor seeds the rows, `abre` creates the screen, and
// the destructor frees it. `tdb` and `noBanco` come from `BancoFrete`.
struct TelaFrete : ::testing::Test, kv::test::BancoFrete {
    // Owned by the fixture. It stays null until `abre`, and the listing test deletes and replaces
    // it between modes.
    TFrmCFrete *f = nullptr;

    TelaFrete()
    {
        // The entry CFOP 1352 is the one `novo` fills in. The exit CFOP 5352 is the one the
        // exit-mode test sets, and it expects the description 'FRETE SAIDA' to be shown back.
        tdb.exec("insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values (1352, 'FRETE', 'E', 'E'), "
                 "(5352, 'FRETE SAIDA', 'S', 'E')");
        // Invoice 900 has the number 5001, a product value of 100 and two items worth 60 and 40.
        // The failed-save test zeroes these values and then restores exactly these numbers.
        nota(900, 5001, "100", {{1, 12, "60", "3"}, {2, 21, "40", "8"}});
    }
    // Deleting a null `f` is a no-op, so tests that never call `abre` are covered.
    ~TelaFrete() override { delete f; }

    // Mode 0 is entry and mode 1 is exit, as the caption checks show ("Entrada" and "Saída").
    void abre(int modo)
    {
        // Tests that open a second screen must delete the first beforehand, since `f` is simply
        // overwritten here.
        f = new TFrmCFrete;
        f->SetModo(modo);
        kv::test::showActive(f);
    }
    // Writes straight into the dataset field and skips the edit control. A null QString clears the
    // field. Any other value, including an empty one, is set as text.
    void campo(const char *nome, const QString &valor) const
    {
        // The name must be a real column of `QCFrete`; the result is used without a check.
        TField *c = f->QCFrete.FieldByName(QString::fromLatin1(nome));
        if (valor.isNull())
            c->Clear();
        else
            c->SetAsString(valor);
    }
    // A complete new bill 77/1 of Bebidas, model 08, CIF, with invoice 900.
    void novo(int operacao = 60)
    {
        // Puts `QCFrete` into insert state, which the refused cases expect to find unchanged after
        // the warning.
        f->tbNovo->Click();
        // Index 1 is model 08, which the saved row shows as "08". The cases use index 0 for model
        // 57 and index 3 for model 67.
        f->cbModelo->SetItemIndex(1);
        campo("cfrete_conhecimento", "77");
        campo("cfrete_serie", "1");
        campo("cfrete_fornecedor_cod", "21");
        campo("cfrete_remetente_cod", "20");
        campo("cfrete_opnfcod", QString::number(operacao));
        // As the operation's lookup does once a code is chosen.
        f->AplicaOperacao();
        // "0" is CIF and "1" is FOB. Only FOB demands instalments, and then only under an
        // operation that creates the account.
        campo("cfrete_frete", "0");
        campo("cfrete_demi", "01/06/2026");
        campo("cfrete_dlan", "02/06/2026");
        campo("cfrete_comp_totalserv", "10");
        campo("cfrete_cfop", "1352");
        campo("cfrete_cst", "000");
        campo("cfrete_cstpiscofinscod", "98");
        // Every tax figure is zeroed so the empty-field check passes. The `UmZeroPassa` case shows
        // that a zero counts as filled in.
        for (const char *c : {"cfrete_comp_bcicms", "cfrete_comp_aliqicms", "cfrete_comp_vicms", "cfrete_comp_isento",
                              "cfrete_comp_outros", "cfrete_vl_bc_pis", "cfrete_aliq_pis", "cfrete_vl_pis",
                              "cfrete_vl_bc_cofins", "cfrete_aliq_cofins", "cfrete_vl_cofins"})
            campo(c, "0");
        // The invoice is added last, after the screen is already in insert state.
        incluiNota(900, 5001);
    }
    // The invoice as its lookup fills the panel, then "&Incluir".
    void incluiNota(int nfcod, int numero) const
    {
        f->EditNota->SetText(QString::number(numero));
        f->EditSerieNota->SetText("1");
        f->EditParceiroNota->SetText("20");
        f->EditParceiroNotaDes->SetText("ALIMENTOS SA");
        f->EditNFCod->SetText(QString::number(nfcod));
        // The button validates number, series and partner before adding anything, one warning per
        // missing or non-numeric field.
        f->bbIncluir->Click();
    }
    // Calls `IncluiParcela` directly. The value may use a comma or a dot as decimal separator
    // ("10,00", "17.5"), but a value such as "10+5" is refused.
    void incluiParcela(const char *numero, const char *valor, const char *vencimento) const
    {
        f->EditParcela->SetText(QLatin1String(numero));
        f->EditCobranca->SetText("1");
        f->EditCobrancaDes->SetText("BOLETO");
        f->EditValorParcela->SetText(QLatin1String(valor));
        f->EditVencimento->SetText(QLatin1String(vencimento));
        // Adds nothing to `QParcelas` when a figure is refused, and leaves the typed text in its
        // edit.
        f->IncluiParcela();
    }
    // "&Gravar": the warning shown (without the login line; the dialog
    // shows line breaks as "\n"), empty when none.
    QString grava() const
    {
        // Created before the click so that the dialogs the click opens get answered with "&OK".
        kv::ModalScript script;
        script.press("&OK");
        f->tbGravar->Click();
        // Only the first dialog is read. For example, a text of "login line\nInforme o CFOP" gives
        // "Informe o CFOP". A save that raises no dialog yields a null string, which compares
        // equal to "".
        return script.shown().empty() ? QString() : script.shown()[0].text.section(QLatin1Char('\n'), 1);
    }
};

// One check case: `altera` spoils the complete bill made by `novo`. `aba` is the page index the
// screen must switch to, and it is only checked when a message is expected.
struct CasoChecagem {
    const char *nome;
    std::function<void(TelaFrete &)> altera;
    const char *mensagem; // empty: saved
    int aba;
};

// Combines the fixture with gtest parameters so each case runs on its own fresh database and
// screen.
struct Checagens : TelaFrete, ::testing::WithParamInterface<CasoChecagem> {
};

TEST_P(Checagens, EachCheckStopsTheSaveWithItsMessageOnItsTab)
{
    const CasoChecagem &c = GetParam();
    abre(0);
    novo();
    c.altera(*this);
    // The messages are written with "\r\n", while the dialog text read back separates lines with
    // "\n".
    EXPECT_EQ(grava(), QString::fromUtf8(c.mensagem).replace("\r\n", "\n"));
    // Bill 500 is another one a case may store beforehand.
    const QString gravados = noBanco("select count(*) from cfrete where cfrete_id <> 500");
    // A non-empty message means the save must be refused.
    if (*c.mensagem) {
        EXPECT_EQ(f->PageControl1->ActivePageIndex(), c.aba);
        // A refused save stays in insert state so the user can correct it, and it stores no row.
        EXPECT_EQ(f->QCFrete.State(), dsInsert);
        EXPECT_EQ(gravados, "0");
    } else {
        // A successful save returns the dataset to browse state with exactly one stored bill.
        EXPECT_EQ(f->QCFrete.State(), dsBrowse);
        EXPECT_EQ(gravados, "1");
    }
}

// The test names come from `nome`, so each must be unique and usable as an identifier.
INSTANTIATE_TEST_SUITE_P(
    Casos, Checagens,
    ::testing::Values(
        CasoChecagem{"SemNotas", [](TelaFrete &t) { t.f->QNotas.Delete(); },
                     "É necessário informar pelo menos uma nota referente a esse Conhecimento de Frete", 3},
        CasoChecagem{"Modelo57SemChave", [](TelaFrete &t) { t.f->cbModelo->SetItemIndex(0); },
                     "Para documentos com modelo 57 é necessário informar a chave do CT-e.", 0},
        CasoChecagem{"Modelo67SemChave", [](TelaFrete &t) { t.f->cbModelo->SetItemIndex(3); },
                     "Para documentos com modelo 67 é necessário informar a chave do CT-e.", 0},
        CasoChecagem{"ChaveComSerieSemZeros",
                     [](TelaFrete &t) {
                         // Model 57 requires a key. The key's series "001" matches the typed
                         // series "1", so the key's series is compared without its leading zeros.
                         t.f->cbModelo->SetItemIndex(0);
                         t.campo("cfrete_chave", chave("001", "000000077"));
                     },
                     "", 0},
        CasoChecagem{"SerieDigitadaComZeros",
                     [](TelaFrete &t) {
                         // Here the typed series "001" differs from the "1" read from the key, as
                         // the message shows. The typed text is compared as typed.
                         t.f->cbModelo->SetItemIndex(0);
                         t.campo("cfrete_chave", chave("001", "000000077"));
                         t.campo("cfrete_serie", "001");
                     },
                     "Série do conhecimento na chave diferente da série informada.\r\nSérie na chave  :1\r\nSérie "
                     "informada :001",
                     0},
        CasoChecagem{"NumeroDaChave",
                     [](TelaFrete &t) {
                         // The key's number 000000078 is read as 78 and compared with the bill's
                         // 77.
                         t.f->cbModelo->SetItemIndex(0);
                         t.campo("cfrete_chave", chave("001", "000000078"));
                     },
                     "Número de conhecimento na chave diferente do número de conhecimento informado.\r\nNúmero da "
                     "conhecimento na chave  :78\r\nNúmero da conhecimento informado :77",
                     0},
        CasoChecagem{"FornecedorDaChave",
                     [](TelaFrete &t) {
                         // The key's CNPJ is compared with that of supplier 21, which the message
                         // shows as 24680135000103.
                         t.f->cbModelo->SetItemIndex(0);
                         t.campo("cfrete_chave", chave("001", "000000077", "12345678000195"));
                     },
                     "CNPJ do fornecedor do conhecimento na chave diferente do fornecedor informado.\r\nfornecedor "
                     "na chave  :12345678000195\r\nfornecedor informada :24680135000103",
                     0},
        CasoChecagem{"ChaveNaoNumerica",
                     [](TelaFrete &t) {
                         // A non-numeric number in the key reaches the user as the raw
                         // integer-conversion error, still on tab 0.
                         t.f->cbModelo->SetItemIndex(0);
                         t.campo("cfrete_chave", chave("001", "00000A077"));
                     },
                     "'00000A077' is not a valid integer value", 0},
        CasoChecagem{"AliquotaPisObrigatoria",
                     [](TelaFrete &t) {
                         // Making the rate mandatory for CST 98 and clearing the PIS rate is
                         // enough to refuse the save.
                         t.tdb.exec("update cstpiscofins set cstpiscofins_aliq_obrigatoria = 'S' where "
                                    "cstpiscofins_cod = '98'");
                         t.campo("cfrete_aliq_pis", QString());
                     },
                     "A CST PIS: 98 necessita obrigatoriamente de uma alíquota.", 0},
        CasoChecagem{"CampoDeImpostoVazio", [](TelaFrete &t) { t.campo("cfrete_cfop", QString()); }, "Informe o CFOP",
                     1},
        CasoChecagem{"UmZeroPassa", [](TelaFrete &t) { t.campo("cfrete_comp_totalserv", "0"); }, "", 0},
        CasoChecagem{"FobSemParcelas", [](TelaFrete &t) { t.campo("cfrete_frete", "1"); },
                     "Este frete é FOB, é necessário lançar financeiro", 4},
        CasoChecagem{"FobDeOperacaoSemConta",
                     [](TelaFrete &t) {
                         // FOB under operation 61 is saved without instalments, because that
                         // operation does not open the financial part.
                         t.campo("cfrete_frete", "1");
                         t.campo("cfrete_opnfcod", "61");
                     },
                     "", 0},
        CasoChecagem{"FreteJaLancado",
                     [](TelaFrete &t) {
                         // The stored bill 500 has the same number, series and supplier. It is an
                         // exit bill ('S') while this screen saves 'E', and it still blocks the
                         // save.
                         t.tdb.exec(
                             "insert into cfrete (cfrete_id, cfrete_empparcod, cfrete_tipo, cfrete_conhecimento, "
                             "cfrete_serie, cfrete_fornecedor_cod) values (500, 10, 'S', 77, '1', 21)");
                     },
                     "Já existe um Conhecimento de Frete com: \r\nConhecimento: 77\r\n       Série: 1\r\n  "
                     "Fornecedor: 21\r\n",
                     0}),
    [](const ::testing::TestParamInfo<CasoChecagem> &i) { return std::string(i.param.nome); });

TEST_F(TelaFrete, EntryModeSavesTheBillWithItsPayableAndShowsItAgain)
{
    abre(0);
    // Mode 0 shows "Entrada" in the window caption and "ENTRADA" in the title panel.
    EXPECT_TRUE(f->Caption().startsWith("CONHECIMENTO DE FRETE - Entrada -"));
    EXPECT_EQ(f->PanelTitulo->Caption(), "CONHECIMENTO DE FRETE [v23.09.27.01] - ENTRADA");
    novo();
    campo("cfrete_frete", "1");
    // Tab 4 holds the instalments.
    f->PageControl1->SetActivePageIndex(4);
    // The instalment panel is open while editing under an operation that
    // creates the account.
    EXPECT_TRUE(f->EditParcela->isEnabled());
    incluiParcela("1", "10,00", "10/07/2026");
    ASSERT_EQ(grava(), "");
    const QString id = noBanco("select cfrete_id from cfrete");
    // The concatenation reads type E, model 08, company 10 and freight 1 (FOB), which gives
    // "E08101".
    EXPECT_EQ(noBanco("select cfrete_tipo || cfrete_modelo || cfrete_empparcod || cfrete_frete from cfrete"), "E08101");
    EXPECT_EQ(f->PanelCodigo->Caption(), " Código => " + id);
    // Casting to float8 drops the scale, so the value 10,00 reads back as 10.
    EXPECT_EQ(noBanco("select cprtipo || ' ' || cprvt::float8 from cpr"), "CPO 10");
    // Saving links the invoice to the new bill.
    EXPECT_EQ(noBanco("select nfconhecfretecod from nf where nfcod = 900"), id);
    EXPECT_EQ(f->QNotas.RecordCount(), 1);
    EXPECT_EQ(f->QParcelas.RecordCount(), 1);
    // After the save the screen is back in browse state and the instalment panel closes.
    EXPECT_FALSE(f->EditParcela->isEnabled());
}

TEST_F(TelaFrete, AnInstalmentFigureThatIsNoNumberIsRefusedNamingItsField)
{
    abre(0);
    novo();
    campo("cfrete_frete", "1");
    f->PageControl1->SetActivePageIndex(4);
    const struct {
        const char *numero, *valor, *aviso;
    } casos[] = {
        {"1", "10+5", "Valor inválido para o campo \"Valor\"."},
        {"1", "1/2", "Valor inválido para o campo \"Valor\"."},
        {"1,2", "10", "Valor inválido para o campo \"Parcela\"."},
    };
    // Each refusal shows exactly one warning naming the field, keeps the typed text and adds no
    // row.
    for (const auto &c : casos) {
        kv::ModalScript script;
        script.press("&OK");
        incluiParcela(c.numero, c.valor, "10/07/2026");
        ASSERT_EQ(script.shown().size(), 1u) << c.valor;
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), c.aviso);
        EXPECT_EQ(f->EditValorParcela->Text(), c.valor);
        EXPECT_EQ(f->QParcelas.RecordCount(), 0);
    }
    // A dot decimal is accepted and stored as 17.5.
    incluiParcela("1", "17.5", "10/07/2026");
    ASSERT_EQ(f->QParcelas.RecordCount(), 1);
    EXPECT_EQ(f->QParcelas.FieldByName(QStringLiteral("cfpgv"))->AsDecimal().toString(), "17.5");
}

TEST_F(TelaFrete, ExitModeLooksUpExitCfopsAndMakesAReceivable)
{
    abre(1);
    EXPECT_TRUE(f->Caption().startsWith("CONHECIMENTO DE FRETE - Saída -"));
    // In exit mode the lookups are filtered to exit CFOPs, and to PIS/COFINS codes of nature 'S'
    // or 'A'.
    EXPECT_EQ(f->RetornaSQLLookup("cfop"), " cfopnat = 'S' ");
    EXPECT_EQ(f->RetornaSQLLookup("piscofins"), " and cstpiscofins_nat in ('S','A') ");
    novo();
    campo("cfrete_cfop", "5352");
    // An instalment is added even with CIF freight, and the save turns it into a receivable.
    incluiParcela("1", "10", "10/07/2026");
    ASSERT_EQ(grava(), "");
    EXPECT_EQ(noBanco("select cfrete_tipo from cfrete"), "S");
    // Both the title and its document are of type CRO.
    EXPECT_EQ(noBanco("select cprtipo || ' ' || (select doctipo from doc) from cpr"), "CRO CRO");
    EXPECT_EQ(f->EditCFOPDes->Text(), "FRETE SAIDA");
}

TEST_F(TelaFrete, AFailedSaveReportsTheReasonStoresNothingAndSavesOnceCorrected)
{
    // The bill is shared by the items' values: a note whose items are worth nothing cannot take it.
    tdb.exec("update nf set nfvlpro = 0 where nfcod = 900; update nfi set nfivl = 0 where nfinfcod = 900");
    abre(0);
    novo();
    incluiParcela("1", "10", "10/07/2026");
    // With items worth nothing the value cannot be shared among them, so the save fails and its
    // reason is prefixed with "Erro ao gravar Conhecimento de Frete:".
    const QString aviso = grava();
    EXPECT_TRUE(aviso.startsWith("Erro ao gravar Conhecimento de Frete: As notas do Conhecimento de Frete não têm "
                                 "valor de produtos"))
        << aviso.toStdString();
    // Nothing of the failed save remains in any of the four tables, and the invoice is not linked
    // either.
    for (const char *tabela : {"cfrete", "cfpg", "cpr", "doc"})
        EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabela))), "0") << tabela;
    EXPECT_EQ(noBanco("select count(*) from nf where nfconhecfretecod is not null"), "0");

    // Corrected, the same bill is saved.
    tdb.exec("update nf set nfvlpro = 100 where nfcod = 900; "
             "update nfi set nfivl = case nfiprocod when 1 then 60 else 40 end where nfinfcod = 900");
    f->tbAlterar->Click();
    EXPECT_EQ(grava(), "");
    // Exactly one bill and one title means the failed attempt left nothing behind to be
    // duplicated.
    EXPECT_EQ(noBanco("select count(*) from cfrete"), "1");
    EXPECT_EQ(noBanco("select count(*) from cpr"), "1");
}

TEST_F(TelaFrete, ASettledDocumentLocksTheIdentityAndRefusesTheDeletion)
{
    abre(0);
    novo();
    incluiParcela("1", "10", "10/07/2026");
    ASSERT_EQ(grava(), "");
    // Marks every document of the title as settled ('BA').
    tdb.exec("update doc set docsta = 'BA'");
    // Reopened so the screen reads the settled state.
    f->AbreConhecimento(f->QCFrete.FieldByName("cfrete_id")->AsInteger());
    f->tbAlterar->Click();
    // Number, series, subseries, supplier and total cannot be edited once the title has a settled
    // document.
    for (TDBEdit *e : {f->DBEditConhecimento, f->DBEditSerie, f->DBEditSubSerie, f->Fornecedor.codigo, f->DBEditTotal})
        EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
    EXPECT_FALSE(f->EditParcela->isEnabled());
    // Leaves edit mode so that "&Excluir" starts from browse state.
    f->QCFrete.Cancel();

    kv::ModalScript script;
    script.press("&OK");
    f->tbExcluir->Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text.section('\n', 1),
              "Exclusão Rejeitada. O Financeiro desse Conhecimento de Frete já foi baixado!\nSe deseja realmente "
              "excluí-lo, estorne as baixas do mesmo e tente novamente.");
    EXPECT_EQ(noBanco("select count(*) from cfrete"), "1");
}

TEST_F(TelaFrete, DeletingAnOpenBillAsksAndUndoesIt)
{
    abre(0);
    novo();
    ASSERT_EQ(grava(), "");
    kv::ModalScript script;
    // Answers "&Sim" to the confirmation, so the deletion goes ahead.
    script.press("&Sim");
    f->tbExcluir->Click();
    EXPECT_EQ(script.shown()[0].text.section('\n', 1), "Tem certeza que deseja excluir esse Conhecimento de Frete?");
    EXPECT_EQ(noBanco("select count(*) from cfrete"), "0");
    // Deleting the bill also releases the link on its invoice.
    EXPECT_EQ(noBanco("select count(*) from nf where nfconhecfretecod is not null"), "0");
    EXPECT_TRUE(f->QCFrete.IsEmpty());
}

// A bill of company 10, opened from company 30's session as the search's
// choice opens it: shown, but "&Alterar" and "&Excluir" refuse.
TEST_F(TelaFrete, ABillOpenedFromAnotherCompanysSessionIsNotChangedOrDeleted)
{
    abre(0);
    novo();
    ASSERT_EQ(grava(), "");
    const int id = f->QCFrete.FieldByName("cfrete_id")->AsInteger();
    // `CodigoEmpresa` is the session's company and is shared by every test, so it is set back to
    // 10 at the end.
    CodigoEmpresa = 30;
    f->AbreConhecimento(id);
    ASSERT_EQ(f->QCFrete.FieldByName("cfrete_id")->AsInteger(), id);
    const QString recusa = "Este Conhecimento de Frete é da empresa 10: ele só pode ser alterado ou excluído nessa "
                           "empresa.";
    for (TToolButton *botao : {f->tbAlterar, f->tbExcluir}) {
        kv::ModalScript script;
        script.press("&OK");
        botao->Click();
        ASSERT_EQ(script.shown().size(), 1u) << botao->objectName().toStdString();
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), recusa);
        // Each refusal leaves the dataset in browse state, so nothing is put into edit.
        EXPECT_EQ(f->QCFrete.State(), dsBrowse);
    }
    EXPECT_EQ(noBanco("select count(*) from cfrete"), "1");
    CodigoEmpresa = 10;
}

// Each value is rate x base to the cent, halves to even (24.066 would be a
// tax of fractions of a cent in the fiscal files).
TEST_F(TelaFrete, EnteringTheValueFieldsComputesTheTaxesToTheCent)
{
    abre(0);
    novo();
    // ICMS: 200,55 × 12% = 24.066, which rounds to 24.07.
    campo("cfrete_comp_bcicms", "200,55");
    campo("cfrete_comp_aliqicms", "12");
    campo("cfrete_vl_bc_cofins", "100,01");
    campo("cfrete_aliq_cofins", "7,6");
    campo("cfrete_vl_bc_pis", "100,01");
    campo("cfrete_aliq_pis", "1,65");
    const auto valor = [this](const char *c) { return f->QCFrete.FieldByName(c)->AsDecimal().toString(); };
    // Entering the ICMS value field computes only the ICMS, so the PIS value is still 0
    // afterwards.
    f->DBEditVICMS->OnEnter(f->DBEditVICMS);
    EXPECT_EQ(valor("cfrete_comp_vicms"), "24.07");
    EXPECT_EQ(valor("cfrete_vl_pis"), "0");
    // COFINS: 100,01 × 7,6% = 7.60076, which rounds to 7.6.
    f->DBEditVCofins->OnEnter(f->DBEditVCofins);
    EXPECT_EQ(valor("cfrete_vl_cofins"), "7.6");
    // Any other field entered makes the PIS value follow its rate and base.
    f->DBEditChave->OnEnter(f->DBEditChave);
    // PIS: 100,01 × 1,65% = 1.650165, which rounds to 1.65.
    EXPECT_EQ(valor("cfrete_vl_pis"), "1.65");
}

TEST_F(TelaFrete, AnInvoiceIsAddedOnlyWithItsNumberSeriesAndPartner)
{
    abre(0);
    novo();
    const struct {
        const char *numero, *serie, *parceiro, *aviso;
    } casos[] = {
        {"", "1", "20", "Informe o Número da Nota."},
        {"5002", "", "20", "Informe a Série."},
        {"5002", "1", "", "Informe o Parceiro."},
        {"5,2", "1", "20", "Valor inválido para o campo \"Nota\"."},
    };
    for (const auto &c : casos) {
        f->EditNota->SetText(c.numero);
        f->EditSerieNota->SetText(c.serie);
        f->EditParceiroNota->SetText(c.parceiro);
        // Invoice 901 never gets added: each case is stopped by the empty or non-numeric field
        // first.
        f->EditNFCod->SetText("901");
        kv::ModalScript script;
        script.press("&OK");
        f->bbIncluir->Click();
        ASSERT_EQ(script.shown().size(), 1u) << c.aviso;
        EXPECT_EQ(script.shown()[0].text.section('\n', 1), c.aviso);
    }
    // Only the invoice added by `novo` remains.
    EXPECT_EQ(f->QNotas.RecordCount(), 1);
    // The same invoice again replaces its row.
    incluiNota(900, 5001);
    EXPECT_EQ(f->QNotas.RecordCount(), 1);
}

TEST_F(TelaFrete, AnOperationConfirmedByItsButtonOpensTheInstalmentPanel)
{
    abre(0);
    f->tbNovo->Click();
    // With no operation chosen yet, the instalment panel is closed.
    EXPECT_FALSE(f->EditParcela->isEnabled());
    // The typed code, as the edit hands it to its field on leaving; leaving
    // the code field then hands it to its button: the code is checked, its
    // description shown, and the operation applied.
    campo("cfrete_opnfcod", "60");
    // Called with the code's edit as sender, as happens when the user leaves that field.
    f->bbOperacao->OnClick(f->DBEditOperacao);
    EXPECT_EQ(f->EditOperacaoDes->Text(), "FRETE SOBRE COMPRAS");
    EXPECT_TRUE(f->EditParcela->isEnabled());
    campo("cfrete_opnfcod", "61");
    f->bbOperacao->OnClick(f->DBEditOperacao);
    EXPECT_FALSE(f->EditParcela->isEnabled());
}

TEST_F(TelaFrete, TheListingShowsTheBillsOfTheScreensMode)
{
    // Bills 1 and 3 are entry bills (71, 73) and bill 2 is an exit bill (72). All belong to
    // company 10.
    tdb.exec("insert into cfrete (cfrete_id, cfrete_empparcod, cfrete_tipo, cfrete_conhecimento, cfrete_serie, "
             "cfrete_fornecedor_cod) values (1, 10, 'E', 71, '1', 21), (2, 10, 'S', 72, '1', 21), "
             "(3, 10, 'E', 73, '1', 21)");
    QString titulo, numeros;
    // The listing hook is replaced, so nothing is shown; the test only collects the title and the
    // numbers from the query.
    kv::MostraListagem = [&](kv::DadosListagem &d) {
        titulo = d.tituloImpressao;
        for (d.consulta->First(); !d.consulta->Eof(); d.consulta->Next())
            numeros += d.consulta->FieldByName("cfrete_conhecimento")->AsString() + ' ';
    };
    // Entry mode lists 73 before 71, and exit mode lists only 72.
    for (const auto &[modo, esperado] : {std::pair{0, "73 71 "}, std::pair{1, "72 "}}) {
        // On the first pass `f` is still null and the delete does nothing.
        delete f;
        abre(modo);
        numeros.clear();
        f->tbListagem->Click();
        EXPECT_EQ(numeros, esperado);
        EXPECT_EQ(titulo, "Listagem de Conhecimento de Frete");
    }
    // Resets the global hook so other tests do not capture listings.
    kv::MostraListagem = nullptr;
}

TEST_F(TelaFrete, AnUnknownCodeInTheFocusedFieldStopsTheSave)
{
    abre(0);
    novo();
    // Supplier 999 does not exist.
    campo("cfrete_fornecedor_cod", "999");
    f->PageControl1->SetActivePageIndex(0);
    f->Fornecedor.codigo->setFocus();
    // Lets the focus change take effect before it is checked.
    QApplication::processEvents();
    ASSERT_TRUE(f->Fornecedor.codigo->hasFocus());
    // The save first checks the code in the focused field and stops there, leaving the bill in
    // insert state with nothing stored.
    EXPECT_EQ(grava(), "Código \"Fornecedor\" inexistente!");
    EXPECT_EQ(f->QCFrete.State(), dsInsert);
    EXPECT_EQ(noBanco("select count(*) from cfrete"), "0");
}

} // namespace
