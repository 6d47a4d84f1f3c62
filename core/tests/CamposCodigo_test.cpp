// The code-field routines screens bind to their code edits: the remembered
// code and its description texts, clearing on change, Space for the search,
// copying a search result into controls, and the product entry routines.
#include "core/CamposCodigo.h"

#include "core/RotinasCompartilhadas.h"
#include "core/RotinasGravacao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBCtrls.h"

#include "ApoioBusca.h"

using namespace apoiobusca;

namespace {

// A data-aware code edit over a record whose code is 7.
struct CodigoDeDados {
    TQuery q;
    TDataSource ds{&q};
    TDBEdit *edit;

    // Opens a one-row query from a literal with cached updates so tests can put it in edit mode,
    // and binds a data-aware edit on the screen to its muncod field; the edit is created with tela
    // as its parent.
    CodigoDeDados(TDatabase &db, QWidget *tela)
    {
        q.SetDatabase(&db);
        q.SQL.SetText(QStringLiteral("select cast(7 as integer) as muncod"));
        q.SetCachedUpdates(true);
        q.Open();
        edit = new TDBEdit(tela);
        edit->SetDataSource(&ds);
        edit->SetDataField(QStringLiteral("muncod"));
    }
};

} // namespace

// SaiCampoCodigo is expected to keep the code without its leading zeros (007 becomes 7) and to
// clear LembrarCodigo, so remembering is armed for one entry at a time.
TEST_F(TelaBusca, EnteringRemembersTheCodeAndItsDescriptionsOnce)
{
    tela->EditCod->SetText(QStringLiteral("007"));
    tela->EditDes->SetText(QStringLiteral("SANTOS"));
    LembrarCodigo = true;
    SaiCampoCodigo(tela->EditCod, {tela->EditDes});
    EXPECT_EQ(CodigoLembrado, "7");
    EXPECT_FALSE(LembrarCodigo);

    // Disarmed: another field entered records nothing.
    tela->EditProx->SetText(QStringLiteral("12"));
    SaiCampoCodigo(tela->EditProx, {tela->EditUF});
    // LembrarCodigo is false now, so the code entered in EditProx is not remembered and 7 stays.
    EXPECT_EQ(CodigoLembrado, "7");

    // The descriptions saved on entry come back after a change was undone.
    tela->EditDes->SetText(QString());
    // With the "p" argument the SANTOS saved on entry is written back into the emptied EditDes.
    GuardaTextos({tela->EditDes}, QStringLiteral("p"));
    EXPECT_EQ(tela->EditDes->Text(), "SANTOS");
}

TEST_F(TelaBusca, ChangingTheCodeClearsTheDescriptions)
{
    int mudancas = 0;
    // Counting EditDes changes shows whether an already empty description is cleared a second
    // time; the counter is reset after the SANTOS setup.
    tela->EditDes->OnChange = [&](TObject *) { ++mudancas; };
    tela->EditDes->SetText(QStringLiteral("SANTOS"));
    mudancas = 0;
    VerificaCodigoAlterado(tela->EditCod, {tela->EditDes, tela->EditUF});
    EXPECT_EQ(tela->EditDes->Text(), "");
    // Already empty: not cleared again.
    VerificaCodigoAlterado(tela->EditCod, {tela->EditDes, tela->EditUF});
    // Exactly one change, from clearing SANTOS; the second call on an empty EditDes adds none.
    EXPECT_EQ(mudancas, 1);

    // A data-aware code showing its record's own value is no change.
    CodigoDeDados dados(db, tela);
    TDBEdit *codigo = dados.edit;
    tela->EditDes->SetText(QStringLiteral("SANTOS"));
    VerificaCodigoAlterado(codigo, {tela->EditDes});
    EXPECT_EQ(tela->EditDes->Text(), "SANTOS");
    // The record holds 7, and 007 is expected to count as that same value, so SANTOS stays.
    codigo->SetText(QStringLiteral("007"));
    VerificaCodigoAlterado(codigo, {tela->EditDes});
    EXPECT_EQ(tela->EditDes->Text(), "SANTOS");
    // 8 differs from the record's 7, so the description is cleared.
    codigo->SetText(QStringLiteral("8"));
    VerificaCodigoAlterado(codigo, {tela->EditDes});
    EXPECT_EQ(tela->EditDes->Text(), "");
}

TEST_F(TelaBusca, SpaceClicksTheSearchOnlyWhereTheCodeMayChange)
{
    int cliques = 0;
    // Counts clicks on the search button to see whether Space reached it.
    tela->bbCod->OnClick = [&](TObject *) { ++cliques; };
    CodigoDeDados dados(db, tela);
    TQuery &q = dados.q;
    TDBEdit *codigo = dados.edit;

    // Each case gives the control that gets Space, a setup run first and the clicks expected. The
    // cases share state and run in order: the fourth puts q in edit mode and the fifth adds
    // read-only while q is still editing, so read-only alone stops the click there.
    struct Caso {
        const char *caso;
        QWidget *edit;
        std::function<void()> prepara;
        int cliques;
    } casos[] = {
        {"plain edit", tela->EditCod, [] {}, 1},
        {"read-only edit", tela->EditDes, [] {}, 0},
        {"data-aware while browsing", codigo, [] {}, 0},
        {"data-aware while editing", codigo, [&] { q.Edit(); }, 1},
        {"read-only data-aware", codigo, [&] { codigo->SetReadOnly(true); }, 0},
    };
    for (const Caso &c : casos) {
        cliques = 0;
        c.prepara();
        QChar k(u' ');
        EspacoBusca(c.edit, k, nullptr, tela->bbCod);
        // Space is expected to be swallowed (k set to the null QChar) in every case, whether or
        // not the search was clicked.
        EXPECT_TRUE(k.isNull()) << c.caso;
        EXPECT_EQ(cliques, c.cliques) << c.caso;
    }
    QChar outra(u'5');
    EspacoBusca(tela->EditCod, outra, nullptr, tela->bbCod);
    // Any other key passes through unchanged.
    EXPECT_EQ(outra, QChar(u'5'));
}

TEST_F(TelaBusca, SearchResultIsCopiedIntoTheControls)
{
    TQuery q;
    q.SetDatabase(&db);
    // A search result positioned on muncod 7 of the fixture's tst_mun table, whose description the
    // test expects to be SANTOS.
    q.SQL.SetText(QStringLiteral("select muncod, mundes from tst_mun where muncod = 7"));
    q.Open();
    TDataSource ds(&q);
    QStringList eventos;
    tela->EditCod->OnChange = [&](TObject *) { eventos << QStringLiteral("cod"); };
    tela->EditDes->OnChange = [&](TObject *) { eventos << QStringLiteral("des"); };
    // Logs a carriage return reaching EditDes, which the expected list shows PreencheDaBusca
    // delivers after filling.
    tela->EditDes->OnKeyPress = [&](TObject *, QChar &k) {
        if (k == QChar(13))
            eventos << QStringLiteral("enter");
    };
    // EditDes is read-only in the fixture (the Space cases rely on that), so it is made editable
    // for these copies.
    tela->EditDes->SetReadOnly(false);
    // A code remembered earlier is expected to be cleared by filling from the search.
    CodigoLembrado = QStringLiteral("3");

    // Fields map to controls by position, muncod into EditCod and mundes into EditDes; with this
    // call focus ends on EditDes and a carriage return reaches it.
    PreencheDaBusca(&ds, {tela->EditCod, tela->EditDes}, false, {QStringLiteral("muncod"), QStringLiteral("mundes")});
    EXPECT_EQ(tela->EditCod->Text(), "7");
    EXPECT_EQ(tela->EditDes->Text(), "SANTOS");
    EXPECT_EQ(CodigoLembrado, "");
    // Setting a text runs OnChange, and the routine runs it once more.
    EXPECT_EQ(eventos, QStringList({"cod", "cod", "des", "des", "enter"}));
    EXPECT_EQ(focado(), "EditDes");

    tela->EditCod->SetText(QString());
    tela->EditDes->SetText(QString());
    eventos.clear();
    // CopiaCamposBusca fills the same way but sends no carriage return and leaves focus on the
    // first control, EditCod.
    CopiaCamposBusca(&ds, {tela->EditCod, tela->EditDes}, {QStringLiteral("muncod"), QStringLiteral("mundes")});
    EXPECT_EQ(eventos, QStringList({"cod", "cod", "des"}));
    EXPECT_EQ(focado(), "EditCod");

    tela->EditCod->SetText(QString());
    eventos.clear();
    // PreencheEAvanca moves focus past the only filled control, and logs a single cod where the
    // other routines log two.
    PreencheEAvanca(&ds, {tela->EditCod}, true, {QStringLiteral("muncod")});
    EXPECT_EQ(eventos, QStringList({"cod"}));
    EXPECT_NE(focado(), "EditCod");

    // A disabled first control takes nothing.
    tela->EditCod->SetText(QString());
    tela->EditCod->SetEnabled(false);
    PreencheDaBusca(&ds, {tela->EditCod}, true, {QStringLiteral("muncod")});
    EXPECT_EQ(tela->EditCod->Text(), "");
}

TEST_F(TelaBusca, CopiedRecordRemembersItsCode)
{
    // Installs the kv::LembraCodigoCopia hook; the test then clears it so no later test runs it.
    kv::RegistraCamposCodigo();
    tela->EditDes->SetText(QStringLiteral("SANTOS - COPIA"));
    // The hook is expected to remember 7 as the code and save the text of EditDes, which
    // GuardaTextos with "p" later puts back.
    kv::LembraCodigoCopia(QStringLiteral("7"), tela->EditDes);
    kv::LembraCodigoCopia = {};
    EXPECT_EQ(CodigoLembrado, "7");
    tela->EditDes->SetText(QString());
    GuardaTextos({tela->EditDes}, QStringLiteral("p"));
    EXPECT_EQ(tela->EditDes->Text(), "SANTOS - COPIA");
}

// Two products of company 10: 901 with two sellable packagings, 902 with one.
struct Produtos : TelaBusca {
    // Seeds company 10 with products 901 and 902 sharing segment 901 (CAFE) and brand 901 (BOM).
    // Product 901 has packagings 901 and 902, product 902 only packaging 901, each with its own
    // barcode, and supplier 50 is linked only to product 901. A description is segment, brand and
    // packaging, as CAFE BOM PCT 500G. CodigoEmpresa is set to match the rows and reset to 0 in
    // the destructor.
    Produtos()
    {
        CodigoEmpresa = 10;
        tdb.exec("insert into seg (segcod, segdes) values (901, 'CAFE')");
        tdb.exec("insert into marcas (marcascod, marcasdes) values (901, 'BOM')");
        tdb.exec("insert into sseg (ssegcod, ssegdes) values (901, 'PCT 500G'), (902, 'CX 10')");
        tdb.exec("insert into pro (procod, prosegcod, promarcascod, proref) values (901, 901, 901, 'REF-901'), "
                 "(902, 901, 901, 'REF-902')");
        tdb.exec("insert into est (estprocod, estempparcod, estdispven) values (901, 10, 'S'), (902, 10, 'S')");
        tdb.exec("insert into uve (uvecod, uveestprocod, uveestempparcod, uvessegcod, uve_cod_barras, uvecom) values "
                 "(90101, 901, 10, 901, '0789001', 'S'), (90102, 901, 10, 902, '0789002', 'S'), "
                 "(90201, 902, 10, 901, '0789003', 'S')");
        tdb.exec("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod) values (10, 901, 50)");
        // The stock server function belongs to the sales orders; the
        // packaging search only shows its value.
        tdb.exec("create or replace function f_qtdedisp(integer, integer, integer, text, text) returns numeric "
                 "language sql as 'select 5::numeric'");
        // The caption of modo chooses how EditCod is read: the cases below set Pro. for a product
        // code, Ref. for a reference and Cód. for a barcode.
        modo = new TButton(tela, QStringLiteral("Pro."));
    }
    ~Produtos() override { CodigoEmpresa = 0; }

    bool valida()
    {
        // Validates EditCod as the product and EditUF as the packaging, writing the description
        // into EditDes; buscaMun is passed as the caller's product search.
        return ValidaProdutoEmbalagem(tela->EditCod, tela->EditUF, modo, QString::fromLatin1(buscaMun),
                                      {tela->EditDes});
    }

    TButton *modo;
};

TEST_F(Produtos, ProductEntryByCodeReferenceOrBarcode)
{
    // One sellable packaging: taken at once.
    modo->SetCaption(QStringLiteral("Ref."));
    tela->EditCod->SetText(QStringLiteral("REF-902"));
    // REF-902 names product 902, whose single packaging 901 is taken, giving CAFE BOM PCT 500G.
    EXPECT_TRUE(valida());
    EXPECT_EQ(tela->EditCod->Text(), "902");
    EXPECT_EQ(tela->EditUF->Text(), "901");
    EXPECT_EQ(tela->EditDes->Text(), "CAFE BOM PCT 500G");

    // A barcode keeps its leading zeros and names its packaging.
    modo->SetCaption(QStringLiteral("Cód."));
    tela->EditCod->SetText(QStringLiteral("0789002"));
    tela->EditUF->SetText(QString());
    EXPECT_TRUE(valida());
    // Barcode 0789002 belongs to packaging 902 of product 901, so both fields are filled from it.
    EXPECT_EQ(tela->EditCod->Text(), "901");
    EXPECT_EQ(tela->EditUF->Text(), "902");
    EXPECT_EQ(tela->EditDes->Text(), "CAFE BOM CX 10");

    // Product and packaging both given: the description only.
    tela->EditDes->SetText(QString());
    EXPECT_TRUE(valida());
    EXPECT_EQ(tela->EditDes->Text(), "CAFE BOM CX 10");
}

TEST_F(Produtos, ProductWithSeveralPackagingsOpensThePackagingSearch)
{
    modo->SetCaption(QStringLiteral("Pro."));
    tela->EditCod->SetText(QStringLiteral("901"));
    // The script answers the packaging search: it reads the packaging code of every row, then
    // locates packaging 902 and presses Return on the grid to choose it.
    kv::ModalScript script;
    QStringList embalagens;
    script.answer(kv::ModalAnswer::with<kv::FormBusca>([&](kv::FormBusca &f) {
        TDataSet *ds = f.DBGridB->DataSource()->DataSet();
        for (int i = 1; i <= ds->RecordCount(); ++i)
            embalagens << ds->ValueAt(i, ds->Fields()[1]).toString();
        ASSERT_TRUE(ds->Locate(QStringLiteral("embalagem"), 902));
        teclaNaGrade(f, Qt::Key_Return, QStringLiteral("\r"));
    }));
    EXPECT_TRUE(valida());
    // Sorted by description: the box before the pack.
    EXPECT_EQ(embalagens, QStringList({"902", "901"}));
    EXPECT_EQ(tela->EditCod->Text(), "901");
    EXPECT_EQ(tela->EditUF->Text(), "902");
    EXPECT_EQ(tela->EditDes->Text(), "CAFE BOM CX 10");

    // Unknown product, a code beyond any product's too: the caller's
    // product search; an empty code stops early.
    for (const char *codigo : {"999", "99999999999"}) {
        tela->EditCod->SetText(QString::fromLatin1(codigo));
        tela->EditUF->SetText(QString());
        // Each unknown code is expected to open the caller's product search, which the script
        // cancels, so validation fails.
        script.answer(cancela());
        EXPECT_FALSE(valida()) << codigo;
        EXPECT_EQ(script.last().dialogClass, "TFormL") << codigo;
    }
    tela->EditCod->SetText(QString());
    tela->EditUF->SetText(QStringLiteral("1"));
    LembrarCodigo = false;
    // An empty code fails at once, clears EditUF and sets LembrarCodigo again.
    EXPECT_FALSE(valida());
    EXPECT_EQ(tela->EditUF->Text(), "");
    EXPECT_TRUE(LembrarCodigo);
}

TEST_F(Produtos, ReferenceBecomesTheProductCode)
{
    // Each case gives the text typed, the supplier (0 for none), the text expected to remain and
    // whether a refusal message is shown.
    struct Caso {
        const char *texto;
        int fornecedor;
        const char *fica;
        bool recusada;
    } casos[] = {
        {"REF-902", 0, "902", false},
        {"REF-901", 50, "901", false},
        {"REF-902", 50, "", true},  // not among the supplier's products
        {"12345", 50, "12345", false},  // a number stands for a code
        {"", 50, "", false},
    };
    for (const Caso &c : casos) {
        kv::ModalScript script;
        // Answers the refusal message box the case expects.
        if (c.recusada)
            script.result(1);
        tela->EditCod->SetText(QString::fromLatin1(c.texto));
        // The cast picks the overload taking a control; the overload taking a field is used below.
        TrocaReferenciaPorCodigo(static_cast<QWidget *>(tela->EditCod), c.fornecedor, 10);
        EXPECT_EQ(tela->EditCod->Text(), QString::fromLatin1(c.fica)) << c.texto;
        EXPECT_EQ(script.shown().size(), c.recusada ? 1u : 0u) << c.texto;
        if (c.recusada) {
            EXPECT_EQ(script.last().text, "TESTE\nRefência não cadastrada.");
        }
    }

    // The same routine on a field: the literal query is put in edit mode so its value can be set,
    // and REF-901 becomes 901.
    TQuery q;
    q.SetDatabase(&db);
    q.SQL.SetText(QStringLiteral("select cast('REF-901' as varchar(20)) as ref"));
    q.SetCachedUpdates(true);
    q.Open();
    q.Edit();
    TrocaReferenciaPorCodigo(q.FieldByName(QStringLiteral("ref")), 0, 10);
    EXPECT_EQ(q.FieldByName(QStringLiteral("ref"))->AsString(), "901");
}
