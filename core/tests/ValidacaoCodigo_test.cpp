// Codes typed into code fields and grid cells checked against the database,
// the check before saving, controls filled from a statement, the delete
// question and the two small text helpers.
#include "core/ValidacaoCodigo.h"

#include "core/TFormL.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBCtrls.h"

#include "ApoioBusca.h"

using namespace apoiobusca;

namespace {

// Lookup and by-code statements shared by these tests, taken from the BancoBusca fixture.
const QString buscaMun = QString::fromLatin1(BancoBusca::buscaMun);
const QString codigoMun = QString::fromLatin1(BancoBusca::codigoMun);

} // namespace

TEST_F(TelaBusca, KnownCodeFillsItsDescriptions)
{
    tela->EditCod->SetText(QStringLiteral("7"));
    // The by-code statement's columns fill the description controls in order. A known code returns
    // true and sets LembrarCodigo.
    EXPECT_TRUE(ValidaCodigo(nullptr, tela->EditCod, {tela->EditDes, tela->EditUF}, codigoMun, buscaMun, tela->bbCod,
                             true, true));
    EXPECT_EQ(tela->EditDes->Text(), "SANTOS");
    EXPECT_EQ(tela->EditUF->Text(), "SP");
    EXPECT_TRUE(LembrarCodigo);

    tela->EditCod->SetText(QStringLiteral("5"));
    // Any by-code statement bound on :0 works; here one column fills one control.
    EXPECT_TRUE(ValidaCodigo(nullptr, tela->EditCod, {tela->EditDes},
                             QStringLiteral("select mundes from tst_mun where muncod = :0"), buscaMun, tela->bbCod,
                             true, true));
    EXPECT_EQ(tela->EditDes->Text(), "CAMPINAS");
}

TEST_F(TelaBusca, UnknownCodeOpensTheLookupOverEveryRowWithoutAMessage)
{
    // 99 does not exist; 9 exists with an empty name, which counts as missing.
    for (const char *codigo : {"99", "9"}) {
        tela->EditCod->SetText(QString::fromLatin1(codigo));
        tela->EditDes->SetText(QStringLiteral("ANTES"));
        kv::ModalScript script;
        int linhas = 0;
        // The scripted answer counts the lookup grid's rows and then cancels. All 50 rows show, so
        // the lookup is not filtered by the typed code.
        script.answer(olhaECancela([&](kv::FormBusca &f) { linhas = f.DBGridB->DataSource()->DataSet()->RecordCount(); }));
        // The cancelled lookup returns false, keeps the typed code and puts focus back on the code
        // edit.
        EXPECT_FALSE(ValidaCodigo(nullptr, tela->EditCod, {tela->EditDes}, codigoMun, buscaMun, tela->bbCod, true,
                                  true));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.last().dialogClass, "TFormL");
        EXPECT_EQ(linhas, 50);
        EXPECT_EQ(tela->EditCod->Text(), QString::fromLatin1(codigo));
        EXPECT_EQ(focado(), "EditCod");
    }
}

TEST_F(TelaBusca, EmptyCodeOrAnOpenLookupRunNoStatement)
{
    const QString quebrada = QStringLiteral("select from nowhere");
    tela->EditDes->SetText(QStringLiteral("ANTES"));
    // The broken statements show that none runs: an empty code returns false, clears the
    // description and still sets LembrarCodigo.
    EXPECT_FALSE(ValidaCodigo(nullptr, tela->EditCod, {tela->EditDes}, quebrada, quebrada, nullptr, true, true));
    EXPECT_EQ(tela->EditDes->Text(), "");
    EXPECT_TRUE(LembrarCodigo);

    LembrarCodigo = false;
    // With a lookup already open, both checks return false at once, leave the description alone
    // and do not touch LembrarCodigo.
    PesquisaAberta = true;
    tela->EditCod->SetText(QStringLiteral("7"));
    tela->EditDes->SetText(QStringLiteral("ANTES"));
    EXPECT_FALSE(ValidaCodigo(nullptr, tela->EditCod, {tela->EditDes}, quebrada, quebrada, nullptr, true, true));
    EXPECT_FALSE(ValidaCodigoMultiplo(nullptr, tela->EditCod, {tela->EditDes}, quebrada, quebrada, nullptr, true, true));
    EXPECT_EQ(tela->EditDes->Text(), "ANTES");
    EXPECT_FALSE(LembrarCodigo);
}

TEST_F(TelaBusca, CodeFieldsOfAMultiSelection)
{
    // Digits of any text make one code.
    tela->EditCod->SetText(QStringLiteral("1,5"));
    // The comma is dropped, so 1,5 becomes code 15 and is looked up as one code.
    EXPECT_TRUE(ValidaCodigoMultiplo(nullptr, tela->EditCod, {tela->EditDes}, codigoMun, buscaMun, nullptr, true, false));
    EXPECT_EQ(tela->EditCod->Text(), "15");
    EXPECT_EQ(tela->EditDes->Text(), "CIDADE 15");

    // The mark of several codes stays as it is; no dialog opens.
    kv::ModalScript script;
    // VÁRIOS marks a multi-selection whose codes sit in the description edit.
    tela->EditCod->SetText(QStringLiteral("VÁRIOS"));
    tela->EditDes->SetText(QStringLiteral("3,7"));
    EXPECT_TRUE(ValidaCodigoMultiplo(nullptr, tela->EditCod, {tela->EditDes}, codigoMun, buscaMun, nullptr, true, false));
    EXPECT_EQ(tela->EditDes->Text(), "3,7");
    EXPECT_TRUE(script.shown().empty());

    // Other text opens the multi-selection, which stays True when cancelled.
    tela->EditCod->SetText(QStringLiteral("ABC"));
    // The dialog opened here is the advanced lookup class, not the single one.
    script.answer(cancela());
    EXPECT_TRUE(ValidaCodigoMultiplo(nullptr, tela->EditCod, {tela->EditDes}, codigoMun, buscaMun, nullptr, true, false));
    EXPECT_EQ(script.last().dialogClass, "TFormLAvanc");
}

TEST_F(BancoBusca, SaveRefusesAnUnknownCodeOfADataAwareField)
{
    TQuery q;
    q.SetDatabase(&db);
    q.SQL.SetText(QStringLiteral("select cast(99 as integer) as cliloccod"));
    q.SetCachedUpdates(true);
    q.Open();
    q.FieldByName(QStringLiteral("cliloccod"))->SetDisplayLabel(QStringLiteral("Município"));
    TDataSource ds(&q);
    TDBEdit edit;
    edit.SetDataSource(&ds);
    edit.SetDataField(QStringLiteral("cliloccod"));
    // Provider built from the table, key column and description column; ConfereCodigo checks the
    // field's value through it.
    const TProvedorSQL provedor = TCriadorSQL(QStringLiteral("tst_mun"), QStringLiteral("muncod"), QStringLiteral("mundes")).Provedor();

    try {
        // An unknown code throws, and the message names the field by its display label.
        ConfereCodigo(&edit, provedor);
        FAIL() << "an unknown code passed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Código \"Município\" inexistente!");
    }

    q.Edit();
    q.FieldByName(QStringLiteral("cliloccod"))->SetAsInteger(7);
    EXPECT_TRUE(ConfereCodigo(&edit, provedor));
    // A null value counts as nothing to check and passes.
    q.FieldByName(QStringLiteral("cliloccod"))->Clear();
    EXPECT_TRUE(ConfereCodigo(&edit, provedor));
    // Only data-aware fields with a by-code statement are checked.
    q.FieldByName(QStringLiteral("cliloccod"))->SetAsInteger(99);
    // A provider that supplies no statement means no check, even for 99; a plain TEdit is never
    // checked.
    EXPECT_TRUE(ConfereCodigo(&edit, [](QObject *, quint8, QString &) {}));
    TEdit simples;
    simples.SetText(QStringLiteral("99"));
    EXPECT_TRUE(ConfereCodigo(&simples, provedor));
}

TEST_F(BancoBusca, ControlsFilledFromAStatement)
{
    TEdit a, b;
    const QString sql = QStringLiteral("select mundes, munufsigla from tst_mun where muncod = :0");
    // Parameter 3 fills a and b from the statement's two columns in order.
    PreencherPorSQL(sql, 3, {&a, &b});
    EXPECT_EQ(a.Text(), "SAO PAULO");
    EXPECT_EQ(b.Text(), "SP");
    // An empty name empties its control.
    PreencheControles(sql, 9, {&a, &b});
    EXPECT_EQ(a.Text(), "");
    EXPECT_EQ(b.Text(), "SP");

    // An empty parameter empties every control without running anything.
    const QString quebrada = QStringLiteral("select from nowhere");
    // 0 counts as an empty parameter. In a list, a single empty item is enough to clear every
    // control.
    PreencherPorSQL(quebrada, 0, {&a, &b});
    EXPECT_EQ(b.Text(), "");
    b.SetText(QStringLiteral("X"));
    PreencherPorSQL(quebrada, QVariantList{3, QString()}, {&a, &b});
    EXPECT_EQ(b.Text(), "");

    // Several parameters bind in order to :0 and :1.
    PreencherPorSQL(QStringLiteral("select mundes from tst_mun where muncod = :0 and munufsigla = :1"),
                    QVariantList{7, QStringLiteral("SP")}, {&a});
    EXPECT_EQ(a.Text(), "SANTOS");
}

TEST_F(BancoBusca, DeleteAsksFirstAndShowsWhatFails)
{
    TQuery q;
    q.SetDatabase(&db);
    q.SQL.SetText(QStringLiteral("select muncod, mundes from tst_mun where muncod = 7"));
    q.SetCachedUpdates(true);
    q.Open();
    TDataSource ds(&q);

    kv::ModalScript script;
    // Answering Não returns false, uses flags 1 and leaves the row in place.
    script.press(QStringLiteral("&Não"));
    EXPECT_FALSE(ExcluirComConfirmacao(&ds, QStringLiteral("SANTOS"), QStringLiteral("o município")));
    EXPECT_EQ(script.last().flags, 1);
    // The message box shows the line break as one.
    EXPECT_EQ(script.last().text, "TESTE\ntem certeza que deseja excluir o município\n\"SANTOS\"?");
    EXPECT_EQ(q.RecordCount(), 1);

    // Sim deletes the row from the cached dataset.
    script.press(QStringLiteral("&Sim"));
    EXPECT_TRUE(ExcluirComConfirmacao(&ds, QStringLiteral("SANTOS"), QStringLiteral("o município")));
    EXPECT_TRUE(q.IsEmpty());

    // A second Sim on the now-empty dataset makes the delete fail. The error shows in a box with
    // flags 4, and the result is false.
    script.press(QStringLiteral("&Sim")).result(1);
    EXPECT_FALSE(ExcluirComConfirmacao(&ds, QStringLiteral("SANTOS"), QStringLiteral("o município")));
    EXPECT_EQ(script.last().flags, 4);
    EXPECT_EQ(script.last().text, "TESTE\nCannot perform this operation on an empty dataset");
}

TEST(ValidacaoCodigo, SelectedCodesAndReportParameters)
{
    TEdit codigo, lista;
    lista.SetText(QStringLiteral("4,9"));
    codigo.SetText(QStringLiteral("12"));
    // A single code comes back as typed. VÁRIOS returns the list, with a leading comma when the
    // third argument is true, and an empty list gives empty text.
    EXPECT_EQ(CodigosSelecionados(&codigo, &lista, true), "12");
    codigo.SetText(QStringLiteral("VÁRIOS"));
    EXPECT_EQ(CodigosSelecionados(&codigo, &lista, true), ",4,9");
    EXPECT_EQ(CodigosSelecionados(&codigo, &lista, false), "4,9");
    lista.SetText(QString());
    EXPECT_EQ(CodigosSelecionados(&codigo, &lista, true), "");

    // The codes go into statement text: anything but digits and commas is
    // refused, in the code field and in the list alike.
    for (const char *texto : {"SP') or ('1'='1", "1);drop table par;--", "1 ,2", "4.5", "\xef\xbc\x91", "-1"}) {
        SCOPED_TRACE(texto);
        codigo.SetText(QString::fromUtf8(texto));
        // Spaces, dots, signs and full-width digits are refused as well, not only quotes and
        // semicolons.
        EXPECT_THROW(CodigosSelecionados(&codigo, &lista, true), Exception);
        codigo.SetText(QStringLiteral("VÁRIOS"));
        lista.SetText(QString::fromUtf8(texto));
        EXPECT_THROW(CodigosSelecionados(&codigo, &lista, true), Exception);
        lista.SetText(QString());
    }

    // An empty value gives no pair; otherwise the result is name=value followed by &.
    EXPECT_EQ(ParametroURL(QStringLiteral("a"), QString()), "");
    EXPECT_EQ(ParametroURL(QStringLiteral("a"), QStringLiteral("1")), "a=1&");
}

TEST(ValidacaoCodigo, MissingRowTexts)
{
    struct Caso {
        QVariant textos;
        bool inexistente;
    } casos[] = {
        {QString(), true},
        {QStringLiteral("0"), true},
        {QStringLiteral("0,00"), true},
        {QStringLiteral("01/01/1500"), true},
        {QStringLiteral("00:00"), true},
        {QStringLiteral("01/01/1500 00:00"), true},
        {QStringLiteral("01/01/1500 00:00:00"), false},
        {QStringLiteral("SANTOS"), false},
        {QVariantList{QString(), QStringLiteral("SP")}, true},
        {QVariantList{QStringLiteral("0,00"), QStringLiteral("SP")}, true},
        {QVariantList{QStringLiteral("01/01/1500 00:00:00"), QString()}, true},
        {QVariantList{QStringLiteral("01/01/1500"), QString()}, false},
        {QVariantList{QStringLiteral("SANTOS"), QString()}, false},
    };
    // A single text counts as missing when it is empty, zero, zero money, the 01/01/1500 date,
    // midnight, or that date with minutes; with seconds it counts as present. Inside a list the
    // two date forms swap: with seconds it is missing, and without a time it is present.
    for (const Caso &c : casos)
        EXPECT_EQ(kv::CodigoInexistente(c.textos), c.inexistente) << c.textos.toString().toStdString();
}

// A grid of order items whose first column holds a municipality code.
struct GradeBusca : TelaBusca {
    TQuery itens;
    TDataSource fonte{&itens};
    TDBGrid *grade = new TDBGrid(tela);
    // Set once the query opens; the tests write cod and read des.
    TField *cod = nullptr;
    TField *des = nullptr;

    GradeBusca()
    {
        itens.SetDatabase(&db);
        // One row of typed nulls, so the grid has an integer code column and a text description
        // column.
        itens.SQL.SetText(QStringLiteral("select cast(null as integer) as cod, cast(null as varchar(40)) as des"));
        itens.SetCachedUpdates(true);
        itens.Open();
        cod = itens.FieldByName(QStringLiteral("cod"));
        des = itens.FieldByName(QStringLiteral("des"));
        grade->SetBounds(0, 80, 300, 100);
        grade->SetDataSource(&fonte);
        grade->show();
        // Selects the first column, the code.
        grade->SetSelectedIndex(0);
        // Left in edit state so the check can write both the cell and its description.
        itens.Edit();
    }
};

TEST_F(GradeBusca, GridCellCodeIsLookedUpOrRefusedSilently)
{
    cod->SetAsInteger(7);
    EXPECT_TRUE(ValidaCodigoGrade(grade, {des}, QStringLiteral("select mundes from tst_mun where muncod = :0"), buscaMun,
                                  true));
    EXPECT_EQ(des->AsString(), "SANTOS");

    cod->Clear();
    // An empty cell returns false and clears the description.
    EXPECT_FALSE(ValidaCodigoGrade(grade, {des}, QStringLiteral("select mundes from tst_mun where muncod = :0"),
                                   buscaMun, true));
    EXPECT_TRUE(des->IsNull());

    // Unknown: the lookup opens; a choice fills the cell and its description.
    cod->SetAsInteger(99);
    kv::ModalScript script;
    // The lookup answer picks code 3, which is written back into the cell along with its name.
    script.answer(escolhe(QStringLiteral("codigo"), 3));
    EXPECT_TRUE(ValidaCodigoGrade(grade, {des}, QStringLiteral("select mundes from tst_mun where muncod = :0"), buscaMun,
                                  true));
    EXPECT_EQ(cod->AsInteger(), 3);
    EXPECT_EQ(des->AsString(), "SAO PAULO");

    // Cancelled, the cell is refused without a message.
    cod->SetAsInteger(99);
    script.answer(cancela());
    // Cancelling throws EAbort. Only the two lookups were shown, with no message box in between.
    EXPECT_THROW(ValidaCodigoGrade(grade, {des}, QStringLiteral("select mundes from tst_mun where muncod = :0"),
                                   buscaMun, true),
                 EAbort);
    EXPECT_EQ(script.shown().size(), 2u);
}
