// The classic product register: a product written with its packagings,
// suppliers and company rows in one transaction, the checks before it is
// posted, the copy, the deletion, and two workstations saving at once.

#include "registers/TFormPro.h"

#include "core/Documentos.h"
#include "core/TFormBaseCadastro.h"
#include "platform/db/TQuery.h"
#include "registers/tests/ApoioFormPro.h"

#include <QApplication>
#include <QKeyEvent>

#include <functional>

namespace {

using kv::test::CadastroClassico;

// Saves a product with two packagings and two suppliers, then reloads it through the product
// module and checks each stored row.
TEST_F(CadastroClassico, ProductWithTwoPackagingsAndTwoSuppliersReadsBackThroughTheProductModule)
{
    // With check digits on, the saved code is 201 with its digit appended, which is what
    // CodigoComDV computes below.
    conf("conf_usa_dv_kor", "S");
    novo(QStringLiteral("AGUA MINERAL 500ML"));
    p("proref")->SetAsString(QStringLiteral("AG-500"));
    // The code field is shown while inserting and hidden once the product is saved.
    EXPECT_TRUE(t->DBEditProcod->isVisible());
    EXPECT_EQ(embalagem(QStringLiteral("UN"), QStringLiteral("7891000000017")), QStringList());
    // The comma decimal is stored as 2.5.
    t->EditUVEVAltura->SetText(QStringLiteral("2,5"));
    EXPECT_EQ(embalagem(QStringLiteral("FD")), QStringList());
    EXPECT_EQ(fornecedor(6, QStringLiteral("F6-1")), QStringList());
    // Item 1 of the IPI type list is read back as V, next to the 3.5 IPI value.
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
    // Worked numbers: the 18-character description is cut to 17 characters for the reduced one,
    // dropping the final L.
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
    // Ordered by description, so FD comes first: an alternative packaging (A) with height 2.5; UN
    // is the principal (P).
    EXPECT_EQ(embalagens[0].section(' ', 0, 1), "AFD 2.5");
    // The empty barcode was drawn from the product and packaging codes.
    EXPECT_EQ(embalagens[0].section(' ', 2).size(), 13);
    // UN keeps its typed barcode and has height 0.
    EXPECT_EQ(embalagens[1], "PUN 0 7891000000017");
    ASSERT_EQ(dm->QFPE.RecordCount(), 2);
    // The first supplier added became principal (P) with no IPI; the second is alternative (A)
    // with value type V and 3.5.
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
    // The product module's own save accepts the row as the form wrote it, with no refusal message.
    servico.Alterar();
    EXPECT_EQ(recusa([&] { servico.Gravar(); }), QString());
}

// Runs a table of save attempts, each on a freshly opened screen, and checks the single message
// each one shows or that it saves.
TEST_F(CadastroClassico, ChecksBeforePostingRefuseInTheirOrderWithOneMessage)
{
    const QString obrigatorio = QStringLiteral("É obrigatório o preenchimento do campo \"%1\"");
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        QStringList esperado;  // empty: saved
    };
    // The order of the cases does not matter: each one reopens the screen, and the loop resets the
    // stock and the configuration afterwards.
    const Caso casos[] = {
        {"stock, not for sale and out of line",
         [&] {
             // Puts 10 in stock for product 100 in every company; the loop sets it back to 0 after
             // the case.
             tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 10) from est where estprocod = 100");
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
             // Passing 1 as the third argument leaves the packaging as a non-principal one, as the
             // expected message shows.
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
             // The configuration is set before the screen opens so the opened screen sees it.
             abreTela();
             novoCompleto(QStringLiteral("PRODUTO F"));
             p("proref")->SetAsString(QStringLiteral("R-100"));
         },
         {QStringLiteral("A Referência: R-100 já está sendo utilizada no produto: 100 - REFRIGERANTE COLA 2L")}},
        {"reference of another product, another supplier, not checked everywhere",
         [&] {
             // The reference belongs to product 100 under another supplier, and with the
             // configuration back at 0 the save goes through.
             novoCompleto(QStringLiteral("PRODUTO G"));
             p("proref")->SetAsString(QStringLiteral("R-100"));
         },
         {}},
        {"reference of another product of the supplier, on insert",
         [&] {
             // Supplier 5 is passed here, the one under which R-100 is already taken, so the
             // insert is refused.
             novoCompleto(QStringLiteral("PRODUTO H"), 5);
             p("proref")->SetAsString(QStringLiteral("R-100"));
         },
         {QStringLiteral("Referência já cadastrada.")}},
        {"reference checked with the current supplier row, the alternative one",
         [&] {
             // After adding supplier 6 the current supplier row is the alternative one, and the
             // check passes.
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
             // Moving back to the first row, supplier 5 the principal, makes the same reference
             // collide.
             t->QueryFPE.First();
             p("proref")->SetAsString(QStringLiteral("R-200"));
         },
         {QStringLiteral("Referência já cadastrada.")}},
        {"reference left as it was",
         [&] {
             abre(100);
             t->tbAlterar->Click();
             // The reference is not edited, so it is not checked again.
             p("proespecificacao")->SetAsString(QStringLiteral("ALTERADO"));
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
             // Code 101 already belongs to the fixture's juice product, which the message names.
             p("procod")->SetAsInteger(101);
         },
         {QStringLiteral("Este Código de produto já está sendo utilizado: 'SUCO UVA 1L'\nCaso seja necessário este "
                         "código pode ser deixado em branco para que o sistema preencha automaticamente.")}},
    };
    for (const Caso &c : casos) {
        abreTela();
        c.prepara();
        // Counted right before the save, so a refused case can prove that nothing was inserted.
        const QString antes = noBanco(QStringLiteral("select count(*) from pro"));
        EXPECT_EQ(grava(), c.esperado) << c.nome;
        if (c.esperado.isEmpty()) {
            EXPECT_EQ(t->QueryPro.State(), dsBrowse) << c.nome;
        } else {
            // The product stays as typed, and nothing was written.
            EXPECT_NE(t->QueryPro.State(), dsBrowse) << c.nome;
            EXPECT_EQ(noBanco(QStringLiteral("select count(*) from pro")), antes) << c.nome;
        }
        tdb.exec("select teste_estoque(estempparcod, estprocod, 'estqtde', 0) from est where estprocod = 100");
        conf("conf_nfe_cof_ref_prod", "0");
    }
}

TEST_F(CadastroClassico, AFailedWriteLeavesTheDatabaseAsItWasAndTheProductBeingEditedForAnotherSave)
{
    // The barcode generator is swapped for one that raises, so the write fails partway through
    // after the product row is written.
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
    // All four table counts are unchanged, so the whole write was rolled back.
    EXPECT_EQ(noBanco(linhas), antes);
    // Still being inserted, under the code its post drew, with its lists,
    // and the toolbar says so: Gravar again, no Alterar.
    EXPECT_EQ(t->QueryPro.State(), dsInsert);
    // Unlike the service register, the code drawn at post is kept for the next save.
    EXPECT_EQ(p("procod")->AsInteger(), 201);
    EXPECT_EQ(t->QUVE.RecordCount(), 1);
    EXPECT_EQ(t->QueryFPE.RecordCount(), 1);
    EXPECT_TRUE(t->tbGravar->isEnabled());
    EXPECT_FALSE(t->tbAlterar->isEnabled());
    // Typed after the failure, to prove that later edits are also written.
    p("proespecificacao")->SetAsString(QStringLiteral("TYPED AFTER"));

    tdb.exec("drop function f_gerar_codbar(text, text)");
    tdb.exec("alter function f_gerar_codbar_real(text, text) rename to f_gerar_codbar");
    EXPECT_EQ(grava(), QStringList());
    EXPECT_EQ(noBanco("select proespecificacao from pro where procod = 201"), "TYPED AFTER");
    // The barcode must equal the real generator's result for the product code padded to 00201 and
    // the packaging code padded to five digits.
    EXPECT_EQ(noBanco("select count(*) || ' ' || min(uvecodbar) from uve where uveprocod = 201"), "1 " +
                                                                                                  noBanco("select f_gerar_codbar(lpad('201',5,'0')||lpad(uvecod::text,5,'0'),'EAN13') from uve where uveprocod = 201"));
    EXPECT_EQ(noBanco("select count(*) from pro where procod = 201"), "1");
    EXPECT_EQ(noBanco("select count(*) from fpe where fpeprocod = 201"), "1");
    // Rows for all three companies are written on the retry.
    EXPECT_EQ(noBanco("select string_agg(estempparcod::text, ',' order by estempparcod) from est where estprocod = 201"),
              "1,2,3");
}

TEST_F(CadastroClassico, NoBarcodesAreDrawnUnlessTheCompanyAsksForThem)
{
    conf("confgerarcodbarauto", "N");
    novoCompleto(QStringLiteral("AGUA SEM GAS"));
    EXPECT_EQ(grava(), QStringList());
    // The null barcode shows as a dash.
    EXPECT_EQ(noBanco("select coalesce(uvecodbar, '-') from uve where uveprocod = 201"), "-");
}

TEST_F(CadastroClassico, ACopyKeepsTheSuppliersAndFlagsAndDrawsItsOwnRowsWhenSaved)
{
    // The freight values set here must not carry over into the copy's supplier row.
    tdb.exec("update fpe set fpefrete = 2, fpefretetipovalor = 'V' where fpeprocod = 100");
    tdb.exec("update est set estdispfv = 'N', estqtdemin = 3, estqtdepontoped = 4 where estprocod = 100; select teste_estoque(estempparcod, estprocod, 'estqtde', 0) from est where estprocod = 100");
    // Gives product 100 a company 2 row with application 1, which the copy must not follow.
    tdb.exec("insert into est (estprocod, estempparcod, estappcod, estcecod) values (100, 2, 1, 1)");
    abre(100);
    EXPECT_TRUE(t->tbCopiar->isEnabled());
    t->tbCopiar->Click();
    ASSERT_EQ(t->QueryPro.State(), dsInsert);
    // The copy starts without a code, without a family and without packagings, keeps the supplier
    // without its freight, keeps the flags and zeroes the quantities.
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
    // The copied description still belongs to product 100, so the first save is refused.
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
    // Worked cases: order items alone give Pedidos; with invoice items too, Notas Fiscais wins;
    // purchase items with invoice items are reported as Pedidos.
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
        // Clears every usage table so each case sees only its own rows.
        tdb.exec("delete from pci; delete from nfi; delete from pvi");
        tdb.exec(QString::fromLatin1(c.usos));
        abre(100);
        // Sim confirms the deletion prompt, then OK dismisses the refusal, so exactly two messages
        // are expected.
        const QStringList msgs = mensagens([&] { t->tbExcluir->Click(); }, {"&Sim", "&OK"});
        ASSERT_EQ(msgs.size(), 2) << c.usos;
        EXPECT_EQ(msgs[1], QStringLiteral("Exclusão Rejeitada. Produto está sendo utilizado em ") +
                               QLatin1String(c.onde) + QLatin1Char('!'));
        EXPECT_EQ(noBanco("select count(*) from pro where procod = 100"), "1");
    }
    // Barcode 222 belongs to product 101 and must be deleted with it, while 111 stays.
    tdb.exec("insert into cb (cbcod, cbprocod, cbtcbdes) values ('222', 101, 'EAN')");
    abre(101);
    EXPECT_EQ(mensagens([&] { t->tbExcluir->Click(); }, {"&Sim"}).size(), 1);
    EXPECT_EQ(noBanco("select count(*) from pro where procod = 101"), "0");
    EXPECT_EQ(noBanco("select string_agg(cbcod, ',') from cb"), "111");
    // The deleted product leaves the query with no records.
    EXPECT_TRUE(t->QueryPro.IsEmpty());
}

TEST_F(CadastroClassico, TwoWorkstationsSavingOneProductAddOneRowPerCompany)
{
    // The other workstation is inside its save of product 100 and has just
    // added the other companies' rows.
    kv::test::OutraEstacao outra(tdb.conninfo());
    // The other connection holds the save lock and the product row, and has already added rows for
    // companies 2 and 3 with application 2.
    outra.executa(QStringLiteral("select pg_advisory_xact_lock(hashtext('kelvora.pro'))"));
    outra.executa(QStringLiteral("select procod from pro where procod = 100 for update"));
    outra.executa(QStringLiteral("insert into est (estprocod, estempparcod, estappcod, estcecod) values "
                                 "(100, 2, 2, 1), (100, 3, 2, 1)"));
    abre(100);
    t->tbAlterar->Click();
    p("proespecificacao")->SetAsString(QStringLiteral("SEGUNDA"));
    // Commits the other connection once the form's save is waiting on it.
    outra.confirmaQuandoAguardada();
    EXPECT_EQ(grava(), QStringList());
    // Company 1 keeps its own row, and companies 2 and 3 keep the other workstation's rows, with
    // no duplicates.
    EXPECT_EQ(noBanco("select string_agg(estempparcod || ':' || estappcod, ',' order by estempparcod) from est where "
                      "estprocod = 100"),
              "1:1,2:2,3:2");
    EXPECT_EQ(noBanco("select proespecificacao from pro where procod = 100"), "SEGUNDA");
}

TEST_F(CadastroClassico, ATypedCodeTakenMeanwhileFailsTheSaveAndKeepsWhatWasTyped)
{
    kv::test::OutraEstacao outra(tdb.conninfo());
    outra.executa(QStringLiteral("select pg_advisory_xact_lock(hashtext('kelvora.pro'))"));
    // Code 150 is inserted while the lock is held and only becomes visible to the form after the
    // commit.
    outra.executa(QStringLiteral("insert into pro (procod, prodes, prodeppcod, promarcascod, proncm) values "
                                 "(150, 'CHA GELADO', 1, 1, '22021000')"));
    novoCompleto(QStringLiteral("CAFE GELADO"));
    p("procod")->SetAsInteger(150);
    outra.confirmaQuandoAguardada();
    EXPECT_EQ(grava(), QStringList{"Este Código de produto já está sendo utilizado: 'CHA GELADO'\nCaso seja "
                                   "necessário este código pode ser deixado em branco para que o sistema preencha "
                                   "automaticamente."});
    EXPECT_EQ(noBanco("select prodes from pro where procod = 150"), "CHA GELADO");
    // No stock rows were written for the taken code.
    EXPECT_EQ(noBanco("select count(*) from est where estprocod = 150"), "0");
    EXPECT_EQ(p("prodes")->AsString(), "CAFE GELADO");
    EXPECT_EQ(t->QUVE.RecordCount(), 1);
    EXPECT_EQ(t->QueryPro.State(), dsInsert);
    // The typed code, description and packaging all stay, so only the code needs changing.
    EXPECT_EQ(p("procod")->AsInteger(), 150);

    // Another free code and the same rows go in at once.
    p("procod")->SetAsInteger(160);
    EXPECT_EQ(grava(), QStringList());
    EXPECT_EQ(noBanco("select prodes from pro where procod = 160"), "CAFE GELADO");
    EXPECT_EQ(noBanco("select count(*) from uve where uveprocod = 160"), "1");
}

TEST_F(CadastroClassico, CostsOnlyForThoseAllowedAndEscWhileBrowsingCloses)
{
    // Shows the cost boxes only when the user has the privilege, checked both without and with it.
    for (const bool permitido : {false, true}) {
        tdb.exec(permitido ? "insert into privesp (privespusucod, privespacao) values (101, 'PERMITIR_VER_CUSTO_PRODUTO')"
                           : "delete from privesp");
        abreTela();
        // isHidden reads the widget's own hidden flag, so the result does not depend on whether
        // the window is on screen.
        EXPECT_EQ(!t->GBUltimaEntrada->isHidden(), permitido);
        EXPECT_EQ(!t->GBCustos->isHidden(), permitido);
    }
    abre(100);
    const QStringList msgs = mensagens([&] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The key goes to the description edit, and the form closes while browsing without asking
        // anything.
        QApplication::sendEvent(t->DBEditDes, &esc);
    });
    EXPECT_TRUE(msgs.isEmpty());
    EXPECT_FALSE(t->isVisible());
}

} // namespace
