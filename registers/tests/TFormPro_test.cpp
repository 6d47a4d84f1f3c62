// The classic product register: a product written with its packagings,
// suppliers and company rows in one transaction, the checks before it is
// posted, the packaging and supplier entry panels, the item lists, the copy,
// the deletion, the consultation and batches, and two workstations saving at
// once.

#include "registers/TFormPro.h"

#include "core/Documentos.h"
#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/SqlHelpers.h"
#include "core/TPainelGRID.h"
#include "core/TFormBaseCadastro.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/TFormLote.h"
#include "registers/tests/ApoioProduto.h"
#include "shell/RegistroTelas.h"

#include <QApplication>

#include <functional>

namespace {

struct CadastroClassico : kv::test::BancoProduto {
    CadastroClassico()
    {
        tdb.exec("insert into marcas (marcascod, marcasdes) values (1, 'MARCA')");
        tdb.exec("insert into depp (deppcod, deppdes) values (1, 'BEBIDAS')");
        tdb.exec("insert into app (appcod, appdes) values (1, 'GERAL'), (2, 'OUTRA')");
        tdb.exec("insert into ce (cecod, cedes) values (1, 'PADRAO')");
        tdb.exec("insert into par (parcod, pardes, parfan) values (7, 'FORNECEDOR C', 'FC')");
        tdb.exec("insert into forn (forparcod) values (5), (6), (7)");
        tdb.exec("insert into unidade (uncod, undes) values ('UN', 'UNIDADE'), ('CX', 'CAIXA'), ('FD', 'FARDO')");
        tdb.exec("insert into pro (procod, prodes, prodesreduzida, proref, prodeppcod, promarcascod, proncm) values "
                 "(101, 'SUCO UVA 1L', 'SUCO UVA', 'R-200', 1, 1, '20096100')");
        tdb.exec("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpecodproforn, fpemult, "
                 "fpeqtmaster) values (1, 101, 5, 'P', 'A-101', 1, 1)");
        tdb.exec("update est set estforalinha = 'N', estdispfv = 'S', estdispven = 'S', estqtde = 0 "
                 "where estprocod = 100");
        kv::RegistraTelasCadastros();
        abreTela();
    }
    ~CadastroClassico() override
    {
        delete FormPro;
        delete FormLote;
        kv::ExecutaRaveHook = nullptr;
        kv::MostraGerenciadorImpressao = nullptr;
        kv::LimpaRegistroTelas();
    }
    void abreTela()
    {
        delete FormPro;
        kv::MostraTela(QStringLiteral("TFormPro"));
        kv::test::showActive(FormPro);
        t = FormPro;
    }
    // Runs the action and returns the messages shown, answered in turn.
    template <class F>
    static QStringList mensagens(F acao, const QStringList &respostas = {"&OK", "&OK"})
    {
        kv::ModalScript script;
        for (const QString &r : respostas)
            script.press(r);
        acao();
        QStringList textos;
        for (const auto &s : script.shown())
            textos << s.text.section('\n', 1).remove(QLatin1Char('\r'));
        return textos;
    }
    TField *p(const char *nome) const { return f(t->QueryPro, nome); }
    TField *e(const char *nome) const { return f(t->QueryEst, nome); }

    // A new product with what the save requires but its lists.
    void novo(const QString &descricao)
    {
        t->tbNovo->Click();
        p("prodes")->SetAsString(descricao);
        p("prodeppcod")->SetAsInteger(1);
        p("promarcascod")->SetAsInteger(1);
        p("proncm")->SetAsString(QStringLiteral("22021000"));
        e("estappcod")->SetAsInteger(1);
        e("estcecod")->SetAsInteger(1);
        e("estcstpiscofinscod")->SetAsString(QStringLiteral("01"));
    }
    // Leaves the product as if the screen had just been opened.
    void recomeca()
    {
        if (t->QueryPro.State() != dsBrowse)
            t->QueryPro.Cancel();
        t->QueryPro.CancelUpdates();
        abre(0);
    }
    // Types a packaging into the panel, with the kind the panel offers
    // unless one is given, and stores it; the messages shown.
    QStringList embalagem(const QString &descricao, const QString &codbar = {}, int tipo = -1)
    {
        t->EditUVEVDes->SetText(descricao);
        t->OfereceTipoEmbalagem();
        if (tipo >= 0)
            t->cbTipoUVE->SetItemIndex(tipo);
        const std::pair<TEdit *, const char *> textos[] = {
            {t->EditUVEVUn, "UN"},      {t->EditUVEVMult, "1"},     {t->EditUVEVDiv, "1"},
            {t->EditUVEVPesoLiq, "0"},  {t->EditUVEVPesoBruto, "0"}, {t->EditUVEVVolume, "0"},
            {t->EditUVEVLitros, "0"},   {t->EditUVEVPercDifPreco, "0"}, {t->EditUVEUsaQtdeFrac, "N"},
            {t->EditUVEDispEtiq, "N"},  {t->EditUVEEntr, "S"},      {t->EditUVEVDispVen, "S"},
            {t->EditUVEVDispFV, "S"}};
        for (const auto &[edit, valor] : textos)
            if (edit->Text().isEmpty())
                edit->SetText(QString::fromLatin1(valor));
        t->EditUVEVCodBar->SetText(codbar);
        return mensagens([&] { t->GravaEmbalagem(); });
    }
    QStringList fornecedor(int codigo, const QString &codigoProduto = QStringLiteral("X-1"), int tipo = -1)
    {
        t->EditFpeCod->SetText(QString::number(codigo));
        t->OfereceTipoFornecedor();
        if (tipo >= 0)
            t->cbFPETipo->SetItemIndex(tipo);
        t->EditFPEcodproforn->SetText(codigoProduto);
        t->EditFPEqtMaster->SetText(QStringLiteral("1"));
        t->EditFPEMult->SetText(QStringLiteral("1"));
        return mensagens([&] { t->GravaFornecedor(); });
    }
    // A new product that the save accepts.
    void novoCompleto(const QString &descricao, int fornecedorPrincipal = 6)
    {
        novo(descricao);
        embalagem(QStringLiteral("UN"));
        fornecedor(fornecedorPrincipal);
    }
    QStringList grava() { return mensagens([&] { t->tbGravar->Click(); }); }
    void abre(int procod) { t->CarregaProduto(procod); }

    TFormPro *t = nullptr;
};

TEST_F(CadastroClassico, ProductWithTwoPackagingsAndTwoSuppliersReadsBackThroughTheProductModule)
{
    conf("conf_usa_dv_kor", "S");
    novo(QStringLiteral("AGUA MINERAL 500ML"));
    p("proref")->SetAsString(QStringLiteral("AG-500"));
    EXPECT_TRUE(t->DBEditProcod->isVisible());
    EXPECT_EQ(embalagem(QStringLiteral("UN"), QStringLiteral("7891000000017")), QStringList());
    t->EditUVEVAltura->SetText(QStringLiteral("2,5"));
    EXPECT_EQ(embalagem(QStringLiteral("FD")), QStringList());
    EXPECT_EQ(fornecedor(6, QStringLiteral("F6-1")), QStringList());
    t->cbFPEIPITipo->SetItemIndex(1);
    t->EditFPEIPI->SetText(QStringLiteral("3,5"));
    EXPECT_EQ(fornecedor(7, QStringLiteral("F7-1")), QStringList());
    EXPECT_EQ(grava(), QStringList());

    const int codigo = CodigoComDV(201);
    EXPECT_EQ(f(t->QueryPro, "procod")->AsInteger(), codigo);
    EXPECT_FALSE(t->DBEditProcod->isVisible());
    EXPECT_EQ(t->QueryPro.State(), dsBrowse);

    carrega(codigo);
    EXPECT_EQ(f(dm->QPro, "prodes")->AsString(), "AGUA MINERAL 500ML");
    EXPECT_EQ(f(dm->QPro, "prodesreduzida")->AsString(), "AGUA MINERAL 500M");
    EXPECT_EQ(f(dm->QPro, "protipo")->AsString(), "PR");
    EXPECT_EQ(f(dm->QEst, "estgenero")->AsString(), "22");
    ASSERT_EQ(dm->QUVE.RecordCount(), 2);
    const QStringList embalagens =
        noBanco(QStringLiteral("select string_agg(uvetipo || uvedes || ' ' || uvealtura || ' ' || uvecodbar, ',' "
                               "order by uvedes) from uve where uveprocod = %1")
                    .arg(codigo))
            .split(',');
    ASSERT_EQ(embalagens.size(), 2);
    EXPECT_EQ(embalagens[0].section(' ', 0, 1), "AFD 2.5");
    // The empty barcode was drawn from the product and packaging codes.
    EXPECT_EQ(embalagens[0].section(' ', 2).size(), 13);
    EXPECT_EQ(embalagens[1], "PUN 0 7891000000017");
    ASSERT_EQ(dm->QFPE.RecordCount(), 2);
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(fpeforparcod || fpetipo || fpecodproforn || fpeipitipovalor "
                                     "|| coalesce(fpeipi::text, '-'), ',' order by fpeforparcod) from fpe where "
                                     "fpeprocod = %1")
                          .arg(codigo)),
              "6PF6-1P-,7AF7-1V3.5");
    // The other companies got their rows from this company's row.
    EXPECT_EQ(noBanco(QStringLiteral("select string_agg(estempparcod || ':' || estappcod || estcecod, ',' order by "
                                     "estempparcod) from est where estprocod = %1")
                          .arg(codigo)),
              "1:11,2:11,3:11");

    // The retail register's services take it as it is.
    TServicoCRUDProduto servico(dm.get());
    servico.Alterar();
    EXPECT_EQ(recusa([&] { servico.Gravar(); }), QString());
}

TEST_F(CadastroClassico, ChecksBeforePostingRefuseInTheirOrderWithOneMessage)
{
    const QString obrigatorio = QStringLiteral("É obrigatório o preenchimento do campo \"%1\"");
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        QStringList esperado;  // empty: saved
    };
    const Caso casos[] = {
        {"stock, not for sale and out of line",
         [&] {
             tdb.exec("update est set estqtde = 10 where estprocod = 100");
             abre(100);
             t->tbAlterar->Click();
             e("estdispven")->SetAsString(QStringLiteral("N"));
             e("estforalinha")->SetAsString(QStringLiteral("S"));
         },
         {QStringLiteral("Atenção:  Produto tem estoque e foi marcado como NÃO DISPONIVEL PARA VENDA.\n"
                         "Realizando essa ação o produto não ficará disponível pra área de venda e relatórios. "
                         "Realize o inventário do produto.")}},
        {"description differing by blanks",
         [&] { novoCompleto(QStringLiteral(" REFRIGERANTE COLA 2L ")); },
         {QStringLiteral("A Descrição: ' REFRIGERANTE COLA 2L ' já está sendo utilizada no produto: 100")}},
        {"reduced description in use",
         [&] {
             novoCompleto(QStringLiteral("PRODUTO A"));
             p("prodesreduzida")->SetAsString(QStringLiteral("REFRI COLA"));
         },
         {QStringLiteral("A Descrição Reduzida: 'REFRI COLA' já está sendo utilizada no produto: 100")}},
        {"no packaging",
         [&] {
             novo(QStringLiteral("PRODUTO B"));
             fornecedor(6);
         },
         {QStringLiteral("Informe a(s) embalagem(s) de Saída deste produto.")}},
        {"no principal packaging",
         [&] {
             novo(QStringLiteral("PRODUTO C"));
             embalagem(QStringLiteral("UN"), {}, 1);
             fornecedor(6);
         },
         {QStringLiteral("É necessário pelo menos uma embalagem principal.")}},
        {"no supplier",
         [&] {
             novo(QStringLiteral("PRODUTO D"));
             embalagem(QStringLiteral("UN"));
         },
         {QStringLiteral("Informe pelo menos um fornecedor para este produto.")}},
        {"no principal supplier",
         [&] {
             novo(QStringLiteral("PRODUTO E"));
             embalagem(QStringLiteral("UN"));
             fornecedor(6, QStringLiteral("X-1"), 1);
         },
         {QStringLiteral("Informe pelo menos um fornecedor principal para este produto.")}},
        {"reference of another product, checked everywhere",
         [&] {
             conf("conf_nfe_cof_ref_prod", "1");
             abreTela();
             novoCompleto(QStringLiteral("PRODUTO F"));
             p("proref")->SetAsString(QStringLiteral("R-100"));
         },
         {QStringLiteral("A Referência: R-100 já está sendo utilizada no produto: 100 - REFRIGERANTE COLA 2L")}},
        {"reference of another product, another supplier, not checked everywhere",
         [&] {
             novoCompleto(QStringLiteral("PRODUTO G"));
             p("proref")->SetAsString(QStringLiteral("R-100"));
         },
         {}},
        {"reference of another product of the supplier, on insert",
         [&] {
             novoCompleto(QStringLiteral("PRODUTO H"), 5);
             p("proref")->SetAsString(QStringLiteral("R-100"));
         },
         {QStringLiteral("Referência já cadastrada.")}},
        {"reference checked with the current supplier row, the alternative one",
         [&] {
             novo(QStringLiteral("PRODUTO I"));
             embalagem(QStringLiteral("UN"));
             fornecedor(5);
             fornecedor(6);
             p("proref")->SetAsString(QStringLiteral("R-200"));
         },
         {}},
        {"reference checked with the current supplier row, the principal one",
         [&] {
             novo(QStringLiteral("PRODUTO J"));
             embalagem(QStringLiteral("UN"));
             fornecedor(5);
             fornecedor(6);
             t->QueryFPE.First();
             p("proref")->SetAsString(QStringLiteral("R-200"));
         },
         {QStringLiteral("Referência já cadastrada.")}},
        {"reference left as it was",
         [&] {
             abre(100);
             t->tbAlterar->Click();
             p("proobs")->SetAsString(QStringLiteral("ALTERADO"));
         },
         {}},
        {"reference changed to one of the supplier's",
         [&] {
             abre(100);
             t->tbAlterar->Click();
             p("proref")->SetAsString(QStringLiteral("R-200"));
         },
         {QStringLiteral("Referência já cadastrada.")}},
        {"no application",
         [&] {
             novoCompleto(QStringLiteral("PRODUTO K"));
             e("estappcod")->Clear();
         },
         {QStringLiteral("Informe a aplicação do produto.")}},
        {"minimum equal to the reorder point",
         [&] {
             novoCompleto(QStringLiteral("PRODUTO L"));
             e("estqtdemin")->SetAsInteger(5);
             e("estqtdepontoped")->SetAsInteger(5);
         },
         {}},
        {"minimum above the reorder point",
         [&] {
             novoCompleto(QStringLiteral("PRODUTO M"));
             e("estqtdemin")->SetAsInteger(6);
             e("estqtdepontoped")->SetAsInteger(5);
         },
         {QStringLiteral("Qtde. de ponto de pedido deve ser maior ou igual a qtde. de estoque mínimo!")}},
        {"no description", [&] { novoCompleto(QString()); }, {obrigatorio.arg("prodes")}},
        {"no department",
         [&] {
             novoCompleto(QStringLiteral("PRODUTO N"));
             p("prodeppcod")->Clear();
         },
         {obrigatorio.arg("Departamento")}},
        {"no brand",
         [&] {
             novoCompleto(QStringLiteral("PRODUTO O"));
             p("promarcascod")->Clear();
         },
         {obrigatorio.arg("Marca")}},
        {"no NCM",
         [&] {
             novoCompleto(QStringLiteral("PRODUTO P"));
             p("proncm")->Clear();
         },
         {obrigatorio.arg("NCM")}},
        {"no commission category",
         [&] {
             novoCompleto(QStringLiteral("PRODUTO Q"));
             e("estcecod")->Clear();
         },
         {obrigatorio.arg("Categoria de Comissão")}},
        {"no CST of PIS/COFINS",
         [&] {
             novoCompleto(QStringLiteral("PRODUTO R"));
             e("estcstpiscofinscod")->Clear();
         },
         {obrigatorio.arg("CST Pis/Cofins")}},
        {"typed code in use",
         [&] {
             novoCompleto(QStringLiteral("PRODUTO S"));
             p("procod")->SetAsInteger(101);
         },
         {QStringLiteral("Este Código de produto já está sendo utilizado: 'SUCO UVA 1L'\nCaso seja necessário este "
                         "código pode ser deixado em branco para que o sistema preencha automaticamente.")}},
    };
    for (const Caso &c : casos) {
        abreTela();
        c.prepara();
        const QString antes = noBanco(QStringLiteral("select count(*) from pro"));
        EXPECT_EQ(grava(), c.esperado) << c.nome;
        if (c.esperado.isEmpty()) {
            EXPECT_EQ(t->QueryPro.State(), dsBrowse) << c.nome;
        } else {
            // The product stays as typed, and nothing was written.
            EXPECT_NE(t->QueryPro.State(), dsBrowse) << c.nome;
            EXPECT_EQ(noBanco(QStringLiteral("select count(*) from pro")), antes) << c.nome;
        }
        tdb.exec("update est set estqtde = 0 where estprocod = 100");
        conf("conf_nfe_cof_ref_prod", "0");
    }
}

TEST_F(CadastroClassico, AFailedWriteLeavesTheDatabaseAndTheChangesAsTheyWereForAnotherSave)
{
    tdb.exec("alter function f_gerar_codbar(text, text) rename to f_gerar_codbar_real");
    tdb.exec("create function f_gerar_codbar(text, text) returns text language plpgsql as "
             "$$ begin raise exception 'sem codigos de barras'; end $$");
    const QString linhas = QStringLiteral("select (select count(*) from pro) || '/' || (select count(*) from est) || "
                                          "'/' || (select count(*) from uve) || '/' || (select count(*) from fpe)");
    const QString antes = noBanco(linhas);
    novoCompleto(QStringLiteral("AGUA COM GAS"));
    const QStringList msgs = grava();
    ASSERT_EQ(msgs.size(), 1);
    EXPECT_TRUE(msgs[0].contains("sem codigos de barras")) << msgs[0].toStdString();
    EXPECT_EQ(noBanco(linhas), antes);
    EXPECT_TRUE(t->QueryPro.UpdatesPending());

    tdb.exec("drop function f_gerar_codbar(text, text)");
    tdb.exec("alter function f_gerar_codbar_real(text, text) rename to f_gerar_codbar");
    t->tbAlterar->Click();
    EXPECT_EQ(grava(), QStringList());
    EXPECT_EQ(noBanco("select count(*) || ' ' || min(uvecodbar) from uve where uveprocod = 201"), "1 " +
                                                                                                  noBanco("select f_gerar_codbar(lpad('201',5,'0')||lpad(uvecod::text,5,'0'),'EAN13') from uve where uveprocod = 201"));
    EXPECT_EQ(noBanco("select count(*) from pro where procod = 201"), "1");
    EXPECT_EQ(noBanco("select count(*) from fpe where fpeprocod = 201"), "1");
    EXPECT_EQ(noBanco("select string_agg(estempparcod::text, ',' order by estempparcod) from est where estprocod = 201"),
              "1,2,3");
}

TEST_F(CadastroClassico, NoBarcodesAreDrawnUnlessTheCompanyAsksForThem)
{
    conf("confgerarcodbarauto", "N");
    novoCompleto(QStringLiteral("AGUA SEM GAS"));
    EXPECT_EQ(grava(), QStringList());
    EXPECT_EQ(noBanco("select coalesce(uvecodbar, '-') from uve where uveprocod = 201"), "-");
}

TEST_F(CadastroClassico, PackagingPanelOffersKindsAndRefusesWhatThePackagingsCannotHold)
{
    novo(QStringLiteral("AGUA 1L"));
    t->EditUVEVDes->SetText(QStringLiteral("UN"));
    t->OfereceTipoEmbalagem();
    EXPECT_EQ(t->cbTipoUVE->ItemIndex(), 0);
    EXPECT_EQ(embalagem(QStringLiteral("UN")), QStringList());
    t->EditUVEVDes->SetText(QStringLiteral("CX"));
    t->OfereceTipoEmbalagem();
    EXPECT_EQ(t->cbTipoUVE->ItemIndex(), 1);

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
         {QStringLiteral("'1,2,3' is not a valid floating point value")}},
    };
    for (const Caso &c : casos) {
        t->LimpaPainelEmbalagem();
        t->EditUVEVDes->SetText(QStringLiteral("CX"));
        t->OfereceTipoEmbalagem();
        for (auto [edit, texto] : {std::pair{t->EditUVEVUn, "CX"}, {t->EditUVEVMult, "12"}, {t->EditUVEVDiv, "1"},
                                   {t->EditUVEVPesoLiq, "6"}, {t->EditUVEVPesoBruto, "6,5"}, {t->EditUVEVVolume, "1"},
                                   {t->EditUVEVLitros, "0"}, {t->EditUVEVPercDifPreco, "0"},
                                   {t->EditUVEUsaQtdeFrac, "N"}, {t->EditUVEDispEtiq, "N"}, {t->EditUVEEntr, "S"},
                                   {t->EditUVEVDispVen, "S"}, {t->EditUVEVDispFV, "S"}})
            edit->SetText(QString::fromLatin1(texto));
        c.digita();
        EXPECT_EQ(mensagens([&] { t->GravaEmbalagem(); }), c.esperado) << c.nome;
        // A refusal leaves the panel as typed and the list as it was.
        EXPECT_EQ(t->EditUVEVDes->Text(), "CX") << c.nome;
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
    EXPECT_TRUE(t->EditUVEVDes->Text().isEmpty());
    ASSERT_TRUE(t->QUVE.Locate(QStringLiteral("uvedes"), QStringLiteral("CX")));
    EXPECT_EQ(f(t->QUVE, "uvepercdifpreco")->AsDecimal(), kv::Decimal(-5));
    for (const char *medida : {"uvealtura", "uvelargura", "uveprofundidade"})
        EXPECT_EQ(f(t->QUVE, medida)->AsDecimal(), kv::Decimal(0)) << medida;
    EXPECT_EQ(f(t->QUVE, "uvetipo")->AsString(), "A");

    // Taking the principal packaging keeps it principal and a new
    // description renames it.
    t->EditUVEVDes->SetText(QStringLiteral("UN"));
    EXPECT_EQ(mensagens([&] { t->VerificaEmbalagemExistente(); }, {"&Alterar"}),
              QStringList{"Registro já existente. O que deseja fazer?"});
    EXPECT_EQ(t->cbTipoUVE->ItemIndex(), 0);
    EXPECT_EQ(t->EditUVEVUn->Text(), "UN");
    t->OfereceTipoEmbalagem();
    EXPECT_EQ(t->cbTipoUVE->ItemIndex(), 0);
    t->EditUVEVDes->SetText(QStringLiteral("UNIDADE"));
    EXPECT_EQ(mensagens([&] { t->GravaEmbalagem(); }), QStringList());
    QStringList descricoes;
    for (t->QUVE.First(); !t->QUVE.Eof(); t->QUVE.Next())
        descricoes << f(t->QUVE, "uvedes")->AsString() + f(t->QUVE, "uvetipo")->AsString();
    descricoes.sort();
    EXPECT_EQ(descricoes, (QStringList{"CXA", "UNIDADEP"}));
}

TEST_F(CadastroClassico, BarcodesOfOtherProductsAreTakenWhenTheCompanyAllowsThem)
{
    conf("conf_permite_dupli_codbarras", "S");
    abreTela();
    novo(QStringLiteral("AGUA 2L"));
    EXPECT_EQ(embalagem(QStringLiteral("UN"), QStringLiteral("7890000000001")), QStringList());
    EXPECT_EQ(embalagem(QStringLiteral("CX"), QStringLiteral("7890000000001")), QStringList());
    EXPECT_EQ(t->QUVE.RecordCount(), 2);
}

TEST_F(CadastroClassico, APackagingOnAnOrderOrInvoiceItemStays)
{
    struct Caso {
        const char *uso;
        QString recusa;
    };
    const Caso casos[] = {
        {"insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvecod) values (1, 1, 100, 500)",
         QStringLiteral("Exclusão Rejeitada. Unidade de venda está sendo utilizada em \"Pedidos de Venda\"!")},
        {"insert into nfi (nfinfcod, nfiprocod, nfiuvecod) values (1, 100, 500)",
         QStringLiteral("Exclusão Rejeitada. Unidade de venda está sendo utilizada em \"Notas Fiscais\"!")},
    };
    for (const Caso &c : casos) {
        tdb.exec("delete from pvi; delete from nfi");
        tdb.exec(QString::fromLatin1(c.uso));
        recomeca();
        abre(100);
        t->tbAlterar->Click();
        t->EditUVEVDes->SetText(QStringLiteral("CX"));
        const QStringList msgs = mensagens([&] { t->VerificaEmbalagemExistente(); }, {"&Excluir", "&Sim", "&OK"});
        ASSERT_EQ(msgs.size(), 3) << c.uso;
        EXPECT_EQ(msgs[2], c.recusa);
        EXPECT_EQ(t->QUVE.RecordCount(), 1);
    }
    // Unused, it goes with the product's save.
    tdb.exec("delete from pvi; delete from nfi");
    t->EditUVEVDes->SetText(QStringLiteral("CX"));
    mensagens([&] { t->VerificaEmbalagemExistente(); }, {"&Excluir", "&Sim"});
    EXPECT_EQ(t->QUVE.RecordCount(), 0);
    EXPECT_TRUE(t->EditUVEVDes->Text().isEmpty());
}

TEST_F(CadastroClassico, SupplierPanelKeepsOnePrincipalAndRewritesTheRowTaken)
{
    novo(QStringLiteral("AGUA 5L"));
    t->EditFpeCod->SetText(QStringLiteral("5"));
    t->OfereceTipoFornecedor();
    EXPECT_EQ(t->cbFPETipo->ItemIndex(), 0);
    EXPECT_EQ(fornecedor(5), QStringList());
    t->EditFpeCod->SetText(QStringLiteral("6"));
    t->OfereceTipoFornecedor();
    EXPECT_EQ(t->cbFPETipo->ItemIndex(), 1);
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
    EXPECT_EQ(f(t->QueryFPE, "fpefretetipovalor")->AsString() + f(t->QueryFPE, "fpesttipovalor")->AsString() +
                  f(t->QueryFPE, "fpeipitipovalor")->AsString(),
              "VPP");
    EXPECT_EQ(f(t->QueryFPE, "fpefrete")->AsDecimal(), kv::Decimal::fromString(u"2.5"));
    EXPECT_TRUE(f(t->QueryFPE, "fpeipi")->IsNull());
    EXPECT_EQ(f(t->QueryFPE, "pardes")->AsString(), "FORNECEDOR B");

    // A supplier typed again asks what to do; its row taken and given
    // another supplier becomes that supplier's row.
    t->EditFpeCod->SetText(QStringLiteral("6"));
    EXPECT_EQ(mensagens([&] { t->VerificaFornecedorExistente(); }, {"&Alterar"}),
              QStringList{"Registro já existente. O que deseja fazer?"});
    EXPECT_EQ(t->EditFPEcodproforn->Text(), "X-6");
    EXPECT_EQ(t->cbFPEFreteTipo->ItemIndex(), 1);
    EXPECT_EQ(t->cbFPETipo->ItemIndex(), 1);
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
    EXPECT_EQ(fornecedor(0), QStringList{"Preencha o Código do Fornecedor"});
    t->EditFpeCod->SetText(QStringLiteral("7"));
    t->EditFPEMult->SetText(QStringLiteral("0"));
    EXPECT_EQ(mensagens([&] { t->GravaFornecedor(); }),
              QStringList{"Preencha o Multiplicador de Entrada para esse Fornecedor."});
}

TEST_F(CadastroClassico, ConversionAndDisaggregationItemsRefuseZeroAndNeverTheProductItself)
{
    abre(100);
    t->tbAlterar->Click();
    QString sql;
    t->SqlLookupProduto(t->EditProConvertCod, 2, sql);
    TQuery busca;
    busca.SetDatabase(vuzov);
    busca.SQL.SetText(sql);
    busca.Params[0].SetAsString(QStringLiteral("%"));
    busca.Open();
    EXPECT_EQ(busca.RecordCount(), 1);
    EXPECT_EQ(busca.Fields()[0]->AsInteger(), 101);
    t->SqlLookupProduto(t->EditProConvertCod, 1, sql);
    EXPECT_FALSE(ExisteRegistro(sql, 100));

    t->EditProConvertCod->SetText(QStringLiteral("101"));
    t->EditProConvertDes->SetText(QStringLiteral("SUCO UVA 1L"));
    t->EditProConvertMult->SetText(QStringLiteral("0"));
    EXPECT_EQ(mensagens([&] { t->PainelConversao->GravarLinha(); }),
              QStringList{"O multiplicador do Item deve ser maior que Zero."});
    EXPECT_EQ(t->QProConversao.RecordCount(), 0);
    t->EditProConvertMult->SetText(QStringLiteral("6"));
    EXPECT_EQ(mensagens([&] { t->PainelConversao->GravarLinha(); }), QStringList());
    ASSERT_EQ(t->QProConversao.RecordCount(), 1);
    EXPECT_EQ(f(t->QProConversao, "proconvertcadusuparcod")->AsInteger(), 101);

    t->EditProCorteItemCod->SetText(QStringLiteral("101"));
    t->EditProCortePerc->SetText(QStringLiteral("0"));
    EXPECT_EQ(mensagens([&] { t->PainelDesagregacao->GravarLinha(); }),
              QStringList{"O percentual de desagregação do Item deve ser maior que Zero."});
    t->EditProCortePerc->SetText(QStringLiteral("40"));
    EXPECT_EQ(mensagens([&] { t->PainelDesagregacao->GravarLinha(); }), QStringList());

    EXPECT_EQ(grava(), QStringList());
    EXPECT_EQ(noBanco("select proconvertprocod || ':' || proconvertmpprocod || 'x' || proconvertmult from proconvert"),
              "100:101x6");
    EXPECT_EQ(noBanco("select procorteprincprocod || ':' || procorteitemprocod || ' ' || procortepercdesag::numeric(5,1) "
                      "from procorte"),
              "100:101 40.0");
}

TEST_F(CadastroClassico, ACopyKeepsTheSuppliersAndFlagsAndDrawsItsOwnRowsWhenSaved)
{
    tdb.exec("update fpe set fpefrete = 2, fpefretetipovalor = 'V' where fpeprocod = 100");
    tdb.exec("update est set estdispfv = 'N', estqtde = 0, estqtdemin = 3, estqtdepontoped = 4 where estprocod = 100");
    tdb.exec("insert into est (estprocod, estempparcod, estappcod, estcecod) values (100, 2, 1, 1)");
    abre(100);
    EXPECT_TRUE(t->tbCopiar->isEnabled());
    t->tbCopiar->Click();
    ASSERT_EQ(t->QueryPro.State(), dsInsert);
    EXPECT_EQ(p("procod")->AsInteger(), 0);
    EXPECT_EQ(p("prodes")->AsString(), "REFRIGERANTE COLA 2L");
    EXPECT_TRUE(p("profamcod")->IsNull());
    EXPECT_EQ(t->QUVE.RecordCount(), 0);
    ASSERT_EQ(t->QueryFPE.RecordCount(), 1);
    EXPECT_EQ(f(t->QueryFPE, "fpeforparcod")->AsInteger(), 5);
    EXPECT_EQ(f(t->QueryFPE, "fpetipo")->AsString(), "P");
    EXPECT_TRUE(f(t->QueryFPE, "fpefrete")->IsNull());
    EXPECT_EQ(e("estdispfv")->AsString(), "N");
    for (const char *qtde : {"estqtde", "estqtdemin", "estqtdepontoped"})
        EXPECT_EQ(e(qtde)->AsDecimal(), kv::Decimal(0)) << qtde;
    EXPECT_EQ(grava(), QStringList{"A Descrição: 'REFRIGERANTE COLA 2L' já está sendo utilizada no produto: 100"});

    p("prodes")->SetAsString(QStringLiteral("REFRIGERANTE COLA 3L"));
    p("prodesreduzida")->SetAsString(QStringLiteral("REFRI COLA 3L"));
    p("proref")->Clear();
    e("estappcod")->SetAsInteger(2);
    embalagem(QStringLiteral("PET"));
    EXPECT_EQ(grava(), QStringList());
    EXPECT_EQ(noBanco("select string_agg(estempparcod || ':' || estappcod || estdispfv, ',' order by estempparcod) "
                      "from est where estprocod = 201"),
              "1:2N,2:2N,3:2N");
}

TEST_F(CadastroClassico, DeletionRefusesAProductInUseAndTakesItsBarcodesAlong)
{
    struct Caso {
        const char *usos;
        const char *onde;
    };
    const Caso casos[] = {
        {"insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvecod) values (1, 1, 100, 500)", "Pedidos"},
        {"insert into nfi (nfinfcod, nfiprocod, nfiuvecod) values (1, 100, 500);"
         "insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvecod) values (1, 1, 100, 500)",
         "Notas Fiscais"},
        {"insert into pci (pcipccod, pciprocod) values (1, 100);"
         "insert into nfi (nfinfcod, nfiprocod, nfiuvecod) values (1, 100, 500)",
         "Pedidos"},
    };
    for (const Caso &c : casos) {
        tdb.exec("delete from pci; delete from nfi; delete from pvi");
        tdb.exec(QString::fromLatin1(c.usos));
        abre(100);
        const QStringList msgs = mensagens([&] { t->tbExcluir->Click(); }, {"&Sim", "&OK"});
        ASSERT_EQ(msgs.size(), 2) << c.usos;
        EXPECT_EQ(msgs[1], QStringLiteral("Exclusão Rejeitada. Produto está sendo utilizado em ") +
                               QLatin1String(c.onde) + QLatin1Char('!'));
        EXPECT_EQ(noBanco("select count(*) from pro where procod = 100"), "1");
    }
    tdb.exec("insert into cb (cbcod, cbprocod, cbtcbdes) values ('222', 101, 'EAN')");
    abre(101);
    EXPECT_EQ(mensagens([&] { t->tbExcluir->Click(); }, {"&Sim"}).size(), 1);
    EXPECT_EQ(noBanco("select count(*) from pro where procod = 101"), "0");
    EXPECT_EQ(noBanco("select string_agg(cbcod, ',') from cb"), "111");
    EXPECT_TRUE(t->QueryPro.IsEmpty());
}

} // namespace
