// The classic product register's entry panels and lists: packagings,
// suppliers, disaggregation and conversion items, the quick search, the
// consultation and the batches.

#include "registers/TFormPro.h"

#include "core/SqlHelpers.h"
#include "core/TPainelGRID.h"
#include "platform/db/TQuery.h"
#include "registers/tests/ApoioFormPro.h"

#include <functional>

namespace {

// Adds nothing to the base fixture. t, novo, abre, recomeca, grava, embalagem, fornecedor,
// mensagens, conf, f and p all come from it, as does the data the expectations name: product 100
// with barcode 7890000000001, product 101, and suppliers 5 and 6.
struct PaineisClassico : kv::test::CadastroClassico {
};

TEST_F(PaineisClassico, PackagingPanelOffersKindsAndRefusesWhatThePackagingsCannotHold)
{
    // On a product with no packaging yet, the first one is offered as principal (index 0). Once UN
    // is saved by embalagem, which returns no messages, CX is offered index 1.
    novo(QStringLiteral("AGUA 1L"));
    t->EditUVEVDes->SetText(QStringLiteral("UN"));
    t->OfereceTipoEmbalagem();
    EXPECT_EQ(t->cbTipoUVE->ItemIndex(), 0);
    EXPECT_EQ(embalagem(QStringLiteral("UN")), QStringList());
    t->EditUVEVDes->SetText(QStringLiteral("CX"));
    t->OfereceTipoEmbalagem();
    EXPECT_EQ(t->cbTipoUVE->ItemIndex(), 1);

    // digita breaks one field of an otherwise valid panel, esperado is the exact list of messages
    // that must come back, and nome labels a failing case.
    struct Caso {
        const char *nome;
        std::function<void()> digita;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"a second principal", [&] { t->cbTipoUVE->SetItemIndex(0); },
         {QStringLiteral("A embalagem: UN já é a embalagem principal.")}},
        {"divisor 0", [&] { t->EditUVEVDiv->SetText(QStringLiteral("0")); },
         {QStringLiteral("Informe o divisor (P/conversão em unitário).")}},
        {"multiplier empty", [&] { t->EditUVEVMult->Clear(); },
         {QStringLiteral("Informe um Multiplicador maior que zero.")}},
        {"no unit", [&] { t->EditUVEVUn->Clear(); }, {QStringLiteral("Informe a Unidade.")}},
        {"a flag not S or N", [&] { t->EditUVEVDispVen->SetText(QStringLiteral("X")); },
         {QStringLiteral("Informe o valor para \"Disponível para Venda\", \"S\" para Sim ou \"N\" para Não")}},
        {"a barcode of another product",
         [&] { t->EditUVEVCodBar->SetText(QStringLiteral("7890000000001")); },
         {QStringLiteral("Este Código de Barras esta sendo usado no produto: 100 REFRIGERANTE COLA 2L")}},
        {"litres that are no number", [&] { t->EditUVEVLitros->SetText(QStringLiteral("1,2,3")); },
         {QStringLiteral("Valor inválido para o campo \"Litros\".")}},
    };
    // Each pass clears the panel and refills a complete, valid CX before breaking one field. The
    // single expected message then belongs to that one rule and not to leftovers from the previous
    // case.
    for (const Caso &c : casos) {
        t->LimpaPainelEmbalagem();
        t->EditUVEVDes->SetText(QStringLiteral("CX"));
        t->OfereceTipoEmbalagem();
        // Decimal values are typed with a comma, as on the screen, for example 6,5 for the gross
        // weight.
        for (auto [edit, texto] : {std::pair{t->EditUVEVUn, "CX"}, {t->EditUVEVMult, "12"}, {t->EditUVEVDiv, "1"},
                                   {t->EditUVEVPesoLiq, "6"}, {t->EditUVEVPesoBruto, "6,5"}, {t->EditUVEVVolume, "1"},
                                   {t->EditUVEVLitros, "0"}, {t->EditUVEVPercDifPreco, "0"},
                                   {t->EditUVEUsaQtdeFrac, "N"}, {t->EditUVEDispEtiq, "N"}, {t->EditUVEEntr, "S"},
                                   {t->EditUVEVDispVen, "S"}, {t->EditUVEVDispFV, "S"}})
            edit->SetText(QString::fromLatin1(texto));
        c.digita();
        // mensagens runs the lambda and returns the messages shown while it ran, so an empty list
        // means the save went through silently.
        EXPECT_EQ(mensagens([&] { t->GravaEmbalagem(); }), c.esperado) << c.nome;
        // A refusal leaves the panel as typed and the list as it was.
        EXPECT_EQ(t->EditUVEVDes->Text(), "CX") << c.nome;
        // Only the UN saved before the loop is in the list, so any refused CX that slipped in
        // would make this 2.
        EXPECT_EQ(t->QUVE.RecordCount(), 1) << c.nome;
    }

    // A price difference of -5 is taken; empty measures are stored as 0.
    t->EditUVEVDiv->SetText(QStringLiteral("1"));
    t->EditUVEVLitros->SetText(QStringLiteral("0"));
    t->EditUVEVPercDifPreco->SetText(QStringLiteral("-5"));
    t->EditUVEVCodBar->Clear();
    t->EditUVEVDispVen->SetText(QStringLiteral("S"));
    t->cbTipoUVE->SetItemIndex(1);
    EXPECT_EQ(mensagens([&] { t->GravaEmbalagem(); }), QStringList());
    // A successful save clears the panel, which starts with the description.
    EXPECT_TRUE(t->EditUVEVDes->Text().isEmpty());
    ASSERT_TRUE(t->QUVE.Locate(QStringLiteral("uvedes"), QStringLiteral("CX")));
    EXPECT_EQ(f(t->QUVE, "uvepercdifpreco")->AsDecimal(), kv::Decimal(-5));
    // Height, width and depth are never typed in this panel, yet they come back as 0 rather than
    // null.
    for (const char *medida : {"uvealtura", "uvelargura", "uveprofundidade"})
        EXPECT_EQ(f(t->QUVE, medida)->AsDecimal(), kv::Decimal(0)) << medida;
    // Item index 1 of cbTipoUVE is stored as A. The list at the end shows index 0 stored as P.
    EXPECT_EQ(f(t->QUVE, "uvetipo")->AsString(), "A");

    // Taking the principal packaging keeps it principal and a new
    // description renames it.
    t->EditUVEVDes->SetText(QStringLiteral("UN"));
    // Typing an existing description asks what to do. Answering &Alterar loads that row into the
    // panel, so the type and unit come from UN.
    EXPECT_EQ(mensagens([&] { t->VerificaEmbalagemExistente(); }, {"&Alterar"}),
              QStringList{"Registro já existente. O que deseja fazer?"});
    EXPECT_EQ(t->cbTipoUVE->ItemIndex(), 0);
    EXPECT_EQ(t->EditUVEVUn->Text(), "UN");
    // While the principal row itself is in the panel, offering a type keeps index 0 instead of
    // moving to 1 as it did for CX.
    t->OfereceTipoEmbalagem();
    EXPECT_EQ(t->cbTipoUVE->ItemIndex(), 0);
    t->EditUVEVDes->SetText(QStringLiteral("UNIDADE"));
    EXPECT_EQ(mensagens([&] { t->GravaEmbalagem(); }), QStringList());
    QStringList descricoes;
    // Renaming updated the loaded row rather than adding a third. The order of QUVE is not
    // asserted, hence the sort.
    for (t->QUVE.First(); !t->QUVE.Eof(); t->QUVE.Next())
        descricoes << f(t->QUVE, "uvedes")->AsString() + f(t->QUVE, "uvetipo")->AsString();
    descricoes.sort();
    EXPECT_EQ(descricoes, (QStringList{"CXA", "UNIDADEP"}));
}

TEST_F(PaineisClassico, BarcodesOfOtherProductsAreTakenWhenTheCompanyAllowsThem)
{
    // The setting is stored before abreTela, so the screen is opened again with it in place.
    conf("conf_permite_dupli_codbarras", "S");
    abreTela();
    novo(QStringLiteral("AGUA 2L"));
    // Product 100 already uses this barcode. The first case's "a barcode of another product"
    // refusal shows that without the setting it would be rejected; here both packagings of this
    // product take it.
    EXPECT_EQ(embalagem(QStringLiteral("UN"), QStringLiteral("7890000000001")), QStringList());
    EXPECT_EQ(embalagem(QStringLiteral("CX"), QStringLiteral("7890000000001")), QStringList());
    EXPECT_EQ(t->QUVE.RecordCount(), 2);
}

TEST_F(PaineisClassico, APackagingOnAnOrderOrInvoiceItemStays)
{
    // uso inserts one row that points at packaging 500 of product 100, and recusa is the refusal
    // that names the table holding it.
    struct Caso {
        const char *uso;
        QString recusa;
    };
    const Caso casos[] = {
        {"insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvecod) values (1, 1, 100, 500)",
         QStringLiteral("Exclusão Rejeitada. Unidade de venda está sendo utilizada em \"Pedidos de Venda\"!")},
        {"insert into nfi (nfinfcod, nfiprocod, nfiuvecod) values (1, 100, 500)",
         QStringLiteral("Exclusão Rejeitada. Unidade de venda está sendo utilizada em \"Notas Fiscais\"!")},
        // Taken out at the panel, these were deleted by the product's save:
        // the order could no longer be received, the restriction named nothing.
        {"insert into pci (pcipccod, pciprocod, pciuvecod) values (1, 100, 500)",
         QStringLiteral("Exclusão Rejeitada. Unidade de venda está sendo utilizada em \"Pedidos de Compra\"!")},
        {"insert into restrvenda (restrvendaempparcod, restrvendaprocod, restrvendauvecod) values (1, 100, 500)",
         QStringLiteral("Exclusão Rejeitada. Unidade de venda está sendo utilizada em \"Restrições de Venda\"!")},
    };
    // All four tables are emptied before each case, so exactly one reference exists when the
    // deletion is tried.
    const char *const limpa = "delete from pvi; delete from nfi; delete from pci; delete from restrvenda";
    for (const Caso &c : casos) {
        tdb.exec(limpa);
        tdb.exec(QString::fromLatin1(c.uso));
        // The screen is reopened on product 100 for each case, so the packaging list is reread
        // with the new reference in place.
        recomeca();
        abre(100);
        t->tbAlterar->Click();
        t->EditUVEVDes->SetText(QStringLiteral("CX"));
        // The answers are &Excluir to the existing-record question, &Sim to the confirmation, and
        // &OK to the refusal. That makes three messages, and the third is the refusal.
        const QStringList msgs = mensagens([&] { t->VerificaEmbalagemExistente(); }, {"&Excluir", "&Sim", "&OK"});
        ASSERT_EQ(msgs.size(), 3) << c.uso;
        EXPECT_EQ(msgs[2], c.recusa);
        EXPECT_EQ(t->QUVE.RecordCount(), 1);
    }
    // Unused, it goes with the product's save.
    tdb.exec(limpa);
    t->EditUVEVDes->SetText(QStringLiteral("CX"));
    // With the references gone, the screen left in edit mode by the last case deletes CX from the
    // list after only two answers.
    mensagens([&] { t->VerificaEmbalagemExistente(); }, {"&Excluir", "&Sim"});
    EXPECT_EQ(t->QUVE.RecordCount(), 0);
    EXPECT_TRUE(t->EditUVEVDes->Text().isEmpty());
}

TEST_F(PaineisClassico, SupplierPanelKeepsOnePrincipalAndRewritesTheRowTaken)
{
    novo(QStringLiteral("AGUA 5L"));
    // As with packagings, the first supplier is offered as principal and the next one as the other
    // type.
    t->EditFpeCod->SetText(QStringLiteral("5"));
    t->OfereceTipoFornecedor();
    EXPECT_EQ(t->cbFPETipo->ItemIndex(), 0);
    EXPECT_EQ(fornecedor(5), QStringList());
    t->EditFpeCod->SetText(QStringLiteral("6"));
    t->OfereceTipoFornecedor();
    EXPECT_EQ(t->cbFPETipo->ItemIndex(), 1);
    // Asking for supplier 6 as principal while 5 holds that place is refused with 5's name. The
    // panel keeps 6 for correction and the list keeps its one row.
    EXPECT_EQ(fornecedor(6, QStringLiteral("X-1"), 0),
              QStringList{"O fornecedor: 5 - FORNECEDOR A já é o fornecedor principal."});
    EXPECT_EQ(t->EditFpeCod->Text(), "6");
    EXPECT_EQ(t->QueryFPE.RecordCount(), 1);
    t->cbFPEFreteTipo->SetItemIndex(1);
    t->EditFPEFrete->SetText(QStringLiteral("2,5"));
    t->cbFPESTTipo->SetItemIndex(0);
    t->EditFPEST->SetText(QStringLiteral("4"));
    EXPECT_EQ(fornecedor(6, QStringLiteral("X-6"), 1), QStringList());
    ASSERT_TRUE(t->QueryFPE.Locate(QStringLiteral("fpeforparcod"), 6));
    // Freight index 1 gives V and ST index 0 gives P. The IPI type comes out P while its value
    // stays null, so the three read VPP.
    EXPECT_EQ(f(t->QueryFPE, "fpefretetipovalor")->AsString() + f(t->QueryFPE, "fpesttipovalor")->AsString() +
                  f(t->QueryFPE, "fpeipitipovalor")->AsString(),
              "VPP");
    // 2,5 typed with a comma is stored as 2.5.
    EXPECT_EQ(f(t->QueryFPE, "fpefrete")->AsDecimal(), kv::Decimal::fromString(u"2.5"));
    EXPECT_TRUE(f(t->QueryFPE, "fpeipi")->IsNull());
    EXPECT_EQ(f(t->QueryFPE, "pardes")->AsString(), "FORNECEDOR B");

    // A supplier typed again asks what to do; its row taken and given
    // another supplier becomes that supplier's row.
    t->EditFpeCod->SetText(QStringLiteral("6"));
    // &Alterar loads row 6 into the panel with its supplier product code, freight type and type
    // index.
    EXPECT_EQ(mensagens([&] { t->VerificaFornecedorExistente(); }, {"&Alterar"}),
              QStringList{"Registro já existente. O que deseja fazer?"});
    EXPECT_EQ(t->EditFPEcodproforn->Text(), "X-6");
    EXPECT_EQ(t->cbFPEFreteTipo->ItemIndex(), 1);
    EXPECT_EQ(t->cbFPETipo->ItemIndex(), 1);
    // Changing the code to 7 and saving rewrites the taken row. The result has 7 with row 6's type
    // and code X-6, 5 stays principal, and no row for 6 remains.
    t->EditFpeCod->SetText(QStringLiteral("7"));
    EXPECT_EQ(mensagens([&] { t->GravaFornecedor(); }), QStringList());
    QStringList linhas;
    for (t->QueryFPE.First(); !t->QueryFPE.Eof(); t->QueryFPE.Next())
        linhas << f(t->QueryFPE, "fpeforparcod")->AsString() + f(t->QueryFPE, "fpetipo")->AsString() +
                      f(t->QueryFPE, "fpecodproforn")->AsString();
    linhas.sort();
    EXPECT_EQ(linhas, (QStringList{"5PX-1", "7AX-6"}));

    // Deleting a row from the panel.
    t->EditFpeCod->SetText(QStringLiteral("7"));
    mensagens([&] { t->VerificaFornecedorExistente(); }, {"&Excluir", "&Sim"});
    EXPECT_EQ(t->QueryFPE.RecordCount(), 1);
    // A code of 0 counts as not filled in.
    EXPECT_EQ(fornecedor(0), QStringList{"Preencha o Código do Fornecedor"});
    t->EditFpeCod->SetText(QStringLiteral("7"));
    // A multiplier of 0 is refused on save.
    t->EditFPEMult->SetText(QStringLiteral("0"));
    EXPECT_EQ(mensagens([&] { t->GravaFornecedor(); }),
              QStringList{"Preencha o Multiplicador de Entrada para esse Fornecedor."});
}

// The master quantity typed with a comma is refused, never kept as 0; the
// panel keeps what was typed for correction.
TEST_F(PaineisClassico, SupplierMasterQuantityIsTypedAsAWholeNumber)
{
    novo(QStringLiteral("AGUA 5L"));
    const QString recusa = QStringLiteral("Valor inválido para o campo \"Qt. Master\".");
    struct Caso {
        const char *digitado;
        QStringList mensagens;
        const char *gravado;
    } casos[] = {
        {"12,5", {recusa}, nullptr},
        {"0,5", {recusa}, nullptr},
        {"12", {}, "12"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado);
        t->EditFpeCod->SetText(QStringLiteral("5"));
        t->EditFPEcodproforn->SetText(QStringLiteral("X-5"));
        // Focus, select-all and real keystrokes replace each edit's text through its own input
        // handling. The quantity takes the case's text and the multiplier always takes 1.
        for (TEdit *e : {t->EditFPEqtMaster, t->EditFPEMult}) {
            e->setFocus();
            e->selectAll();
            kv::test::type(e == t->EditFPEMult ? QStringLiteral("1") : QString::fromLatin1(c.digitado));
        }
        // Return pressed in the multiplier, the last edit focused, is what tries the save. No
        // Grava method is called here.
        EXPECT_EQ(mensagens([&] { kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }),
                  c.mensagens);
        // The two refusals run before the accepted 12, so the list is still empty when they are
        // checked, and the master quantity edit keeps exactly what was typed.
        if (c.gravado) {
            ASSERT_TRUE(t->QueryFPE.Locate(QStringLiteral("fpeforparcod"), 5));
            EXPECT_EQ(f(t->QueryFPE, "fpeqtmaster")->AsString(), c.gravado);
        } else {
            EXPECT_EQ(t->QueryFPE.RecordCount(), 0);
            EXPECT_EQ(t->EditFPEqtMaster->Text(), c.digitado);
        }
    }
}

TEST_F(PaineisClassico, ConversionAndDisaggregationItemsRefuseZeroAndNeverTheProductItself)
{
    abre(100);
    t->tbAlterar->Click();
    QString sql;
    // The lookup SQL built for the conversion item, run with % as its parameter, lists only 101.
    // Product 100, open on the screen, is left out.
    t->SqlLookupProduto(t->EditProConvertCod, 2, sql);
    TQuery busca;
    busca.SetDatabase(vuzov);
    busca.SQL.SetText(sql);
    busca.Params[0].SetAsString(QStringLiteral("%"));
    busca.Open();
    EXPECT_EQ(busca.RecordCount(), 1);
    EXPECT_EQ(busca.Fields()[0]->AsInteger(), 101);
    t->SqlLookupProduto(t->EditProConvertCod, 1, sql);
    // The lookup built with 1 does not find 100 either, so the product cannot be its own item.
    EXPECT_FALSE(ExisteRegistro(sql, 100));

    t->EditProConvertCod->SetText(QStringLiteral("101"));
    t->EditProConvertDes->SetText(QStringLiteral("SUCO UVA 1L"));
    t->EditProConvertMult->SetText(QStringLiteral("0"));
    // A multiplier of 0 is refused and adds nothing to QProConversao.
    EXPECT_EQ(mensagens([&] { t->PainelConversao->GravarLinha(); }),
              QStringList{"O multiplicador do Item deve ser maior que Zero."});
    EXPECT_EQ(t->QProConversao.RecordCount(), 0);
    t->EditProConvertMult->SetText(QStringLiteral("6"));
    EXPECT_EQ(mensagens([&] { t->PainelConversao->GravarLinha(); }), QStringList());
    ASSERT_EQ(t->QProConversao.RecordCount(), 1);
    // Once saved, the line's proconvertcadusuparcod reads 101.
    EXPECT_EQ(f(t->QProConversao, "proconvertcadusuparcod")->AsInteger(), 101);

    t->EditProCorteItemCod->SetText(QStringLiteral("101"));
    t->EditProCortePerc->SetText(QStringLiteral("0"));
    // The disaggregation percentage follows the same rule: 0 is refused and 40 is taken.
    EXPECT_EQ(mensagens([&] { t->PainelDesagregacao->GravarLinha(); }),
              QStringList{"O percentual de desagregação do Item deve ser maior que Zero."});
    t->EditProCortePerc->SetText(QStringLiteral("40"));
    EXPECT_EQ(mensagens([&] { t->PainelDesagregacao->GravarLinha(); }), QStringList());

    // The product save writes both lines. procorte's percentage is cast to numeric(5,1), so 40
    // reads 40.0.
    EXPECT_EQ(grava(), QStringList());
    EXPECT_EQ(noBanco("select proconvertprocod || ':' || proconvertmpprocod || 'x' || proconvertmult from proconvert"),
              "100:101x6");
    EXPECT_EQ(noBanco("select procorteprincprocod || ':' || procorteitemprocod || ' ' || procortepercdesag::numeric(5,1) "
                      "from procorte"),
              "100:101 40.0");
}

TEST_F(PaineisClassico, ConsultationCountsPrintsAndOpensBatchesOutsideAStockCount)
{
    // An empty relation counts 0 and the print only informs.
    t->EditForCod->SetText(QStringLiteral("6"));
    // Supplier 6 has no products, so the total is 0 and printing only shows a message.
    t->bbSelVend->Click();
    EXPECT_EQ(t->Panel20->Caption(), "Qtde Total: 0");
    EXPECT_EQ(mensagens([&] { t->BitBtn2->Click(); }), QStringList{"Nestas condições não há o que ser impresso."});
    QStringList impressos;
    // The hook takes the report file, parameter names and values instead of printing, so the print
    // can be checked as text.
    kv::ExecutaRaveHook = [&](const QString &arquivo, const QStringList &nomes, const QStringList &valores,
                              const kv::ConexoesRave &) {
        impressos << arquivo + "|" + nomes.join(",") + "|" + valores.join(",");
    };
    // The filter is a bound value: a typed text never reaches the statement.
    t->EditForCod->SetText(QStringLiteral("5 or 1=1"));
    // A code that is not a whole number is refused with the text quoted back, and nothing is
    // selected.
    EXPECT_EQ(mensagens([&] { t->bbSelVend->Click(); }), QStringList{"Código inválido: '5 or 1=1'"});
    t->EditForCod->SetText(QStringLiteral("5"));
    t->bbSelVend->Click();
    EXPECT_EQ(t->Panel20->Caption(), "Qtde Total: 1");
    t->BitBtn2->Click();
    // Supplier 5 lists one product, and the print passes Total=1 to RelPro.RAV.
    EXPECT_EQ(impressos, QStringList{"RelPro.RAV|Total|1"});

    // Batches: their movements green for entries, red otherwise.
    tdb.exec("insert into lote (lotecod, loteprocod, lotedes, lotepartida) values (9, 100, 'L9', 'P9')");
    tdb.exec("insert into estlote (estloteprocod, estloteempparcod, estlotelotecod, estloteqtde) values (100, 1, 9, 4)");
    // Batch 9 holds 4 in stock, and two movements are recorded by user 101: an entry of 5 and, a
    // day later, an exit of 1.
    tdb.exec("insert into estlotemv (estlotemvcod, estlotemvempparcod, estlotemvprocod, estlotemvlotecod, "
             "estlotemvnatcod, estlotemvqtde, estlotemvcadhorario, estlotemvcadusuparcod) values "
             "(1, 1, 100, 9, 'E', 5, '2026-03-01 08:00', 101), (2, 1, 100, 9, 'S', 1, '2026-03-02 08:00', 101)");
    abre(100);
    ASSERT_EQ(t->QLote.RecordCount(), 1);
    EXPECT_EQ(f(t->QLote, "estloteqtde")->AsInteger(), 4);
    ASSERT_EQ(t->QueryEstLoteMv.RecordCount(), 2);
    // After opening, the current movement is the exit, the later of the two, and pardes names user
    // 101.
    EXPECT_EQ(f(t->QueryEstLoteMv, "estlotemvnatcod")->AsString(), "S");
    EXPECT_EQ(f(t->QueryEstLoteMv, "pardes")->AsString(), "ANA");
    // 1 gives red and 2 green. Read against the rows in the order listed, exit first and entry
    // second, exits are red and entries green.
    EXPECT_EQ(t->CorMovimentoLote(1), clRed);
    EXPECT_EQ(t->CorMovimentoLote(2), clGreen);

    // An inventory with status AB blocks opening the batch screen, and FormLote stays null. Once
    // the status is FE, the screen opens on batch 9.
    tdb.exec("insert into inventario (inv_id, inv_empparcod, inv_sta) values (1, 1, 'AB')");
    EXPECT_EQ(mensagens([&] { t->AbreLote(); }),
              QStringList{"Não é possível alterar o Lote enquanto estiver aberto o processo de contagem de estoque."});
    EXPECT_EQ(FormLote, nullptr);
    tdb.exec("update inventario set inv_sta = 'FE'");
    t->AbreLote();
    ASSERT_NE(FormLote, nullptr);
    EXPECT_EQ(FormLote->QueryLote.FieldByName(QStringLiteral("lotecod"))->AsInteger(), 9);

    // A batch extract whose start is after its end lists nothing.
    tdb.exec("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id) values "
             "(10, 'VENDA', 'S', 'VE', 'NF', 1)");
    // Invoice 1 is dated 2026-03-10 and carries 12 of product 100, so a one-day range on that date
    // lists it.
    tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfdtemi, nfopnfcod, nfcadhorario) values "
             "(1, 1, 5, 1001, '1', '2026-03-10 15:30', 10, '2026-03-10 15:30')");
    tdb.exec("insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfiqtde) values (1, 100, 500, 12)");
    // An inverted range, 11/03 to 09/03, is not refused; it simply lists 0 rows.
    for (auto [inicio, fim, linhas] : {std::tuple{QDate(2026, 3, 10), QDate(2026, 3, 10), 1},
                                       {QDate(2026, 3, 11), QDate(2026, 3, 9), 0}}) {
        t->DTPExtLoteIni->SetDate(inicio);
        t->DTPExtLoteFim->SetDate(fim);
        t->bbSelExtLote->Click();
        EXPECT_EQ(t->QueryExtLote.RecordCount(), linhas) << inicio.toString().toStdString();
    }
    QStringList gerenciador;
    // The hook takes the report name and parameter string that would go to the print manager.
    kv::MostraGerenciadorImpressao = [&](const QString &relatorio, const QString &parametros) {
        gerenciador << relatorio + "|" + parametros;
    };
    t->bbImprExtLote->Click();
    // The print is not blocked by the inverted range. It passes the dates as last set, in
    // dd/MM/yyyy, with company 1 and product 100.
    EXPECT_EQ(gerenciador, QStringList{"EXTRATO_LOTE|P_EMP=1&P_DTDE=11/03/2026&P_DTATE=09/03/2026&P_PRO=100"});
}

TEST_F(PaineisClassico, QuickSearchTakesTheBarcodeAsAValue)
{
    // The barcode finds product 100 silently. The quoted text finds nothing and shows messages, so
    // it is matched as a value and never as part of the statement.
    for (auto [digitado, produto] : {std::pair{QStringLiteral("7890000000001"), 100},
                                     {QStringLiteral("1' or '1'='1"), 0}}) {
        abre(0);
        t->EditBuscaRapida->SetText(digitado);
        // Character 13 is the carriage return sent by Enter. The key-press handler is called
        // directly with it.
        QChar enter(13);
        const QStringList msgs = mensagens([&] { t->EditBuscaRapidaKeyPress(t->EditBuscaRapida, enter); });
        // An empty result counts as product 0.
        EXPECT_EQ(t->QueryPro.IsEmpty() ? 0 : p("procod")->AsInteger(), produto);
        EXPECT_EQ(msgs.isEmpty(), produto != 0) << digitado.toStdString();
    }
}

TEST_F(PaineisClassico, ARenamedPackagingKeepsItsBarcodeAndAnotherPackagingCannotTakeIt)
{
    abre(100);
    t->tbAlterar->Click();
    t->EditUVEVDes->SetText(QStringLiteral("CX"));
    // &Alterar loads CX, barcode included, so a rename keeps the barcode.
    EXPECT_EQ(mensagens([&] { t->VerificaEmbalagemExistente(); }, {"&Alterar"}),
              QStringList{"Registro já existente. O que deseja fazer?"});
    EXPECT_EQ(t->EditUVEVCodBar->Text(), "7890000000001");
    t->EditUVEVDes->SetText(QStringLiteral("CX12"));
    EXPECT_EQ(mensagens([&] { t->GravaEmbalagem(); }), QStringList());
    // A new FD of the same product with that barcode is refused, with a message different from the
    // one naming another product.
    EXPECT_EQ(embalagem(QStringLiteral("FD"), QStringLiteral("7890000000001"), 1),
              QStringList{"Código de Barras já está sendo utilizado."});
    // The panel is cleared of the refused FD before the product is saved.
    t->LimpaPainelEmbalagem();
    EXPECT_EQ(grava(), QStringList());
    // Only one row exists, CX12 with the barcode, so the rename updated CX rather than adding a
    // packaging.
    EXPECT_EQ(noBanco("select string_agg(uvedes || ':' || uvecodbar, ',') from uve where uveprocod = 100"),
              "CX12:7890000000001");
}

} // namespace
