// Fleet trip commissions: the kilometre band of a region, the deletion
// refusals of categories and regions in use, and the trip commission list
// whose new rows draw their keys only when the whole list is saved, all or
// nothing.

#include "commercial/commissions/CadastrosFrota.h"
#include "commercial/commissions/TFormComissViagem.h"
#include "commercial/commissions/TFormContratoVerba.h"

#include "commercial/commissions/tests/ApoioComissoes.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

namespace {

// Categories 1 "TRUCK" (used by a trip commission of region 1) and 2 "TOCO"
// (used by no trip commission); regions 1 "ATE 100 KM" (used) and 2 "ACIMA".
struct Frota : ::testing::Test, kv::test::BancoComissoes {
    // Seeds category 3 as well, used by no trip commission but by a vehicle in one test. The
    // sequences are set so the next drawn keys are category 4, region 3 and trip commission 41,
    // while the seeded trip commission keeps key 7.
    Frota()
    {
        tdb.exec(R"(
insert into categoriafrota values (1, 'TRUCK', 10), (2, 'TOCO', 5), (3, 'CARRETA', 30);
select setval('categoriafrota_categfrotacod_seq', 3);
insert into comissaoregiao values (1, 'ATE 100 KM', 0, 100), (2, 'ACIMA', 101, 500);
select setval('comissaoregiao_comissregcod_seq', 2);
insert into comissaoviagem (comissviagcod, comissviagcomissregcod, comissviagcategfrotacod, comissviagvlpton,
                            comissviagvlptab) values (7, 1, 1, 50, 10);
select setval('comissaoviagem_comissviagcod_seq', 40);
)");
    }
    // Deletes the two screens that abre leaves in the global pointers, so each test opens its own.
    ~Frota() override
    {
        delete FormCategFrota;
        delete FormComissRegiao;
    }
    // Opens the screen by class name and expects kv::MostraTela to have filled `global`. It then
    // reruns the module's query Q with chave as its first parameter, so the screen shows that
    // record. The tests pass 0 where they only insert.
    template <class Tela>
    Tela *abre(const char *classe, Tela *&global, int chave)
    {
        kv::MostraTela(QString::fromLatin1(classe));
        kv::test::showActive(global);
        TQuery &q = global->Modulo->Q;
        // Close comes before the parameter change so that Open runs the query again with the new
        // value.
        q.Close();
        q.Params[0].SetValue(chave);
        q.Open();
        return global;
    }
};

TEST_F(Frota, ARegionNeverEndsBeforeItStarts)
{
    TFormComissRegiao *f = abre("TFormComissRegiao", FormComissRegiao, 0);
    const struct {
        const char *de, *ate;
        bool aceito;
    } casos[] = {{"100", "99", false}, {"100", "100", true}, {"100", "150,5", true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.de) + "-" + c.ate);
        f->tbNovo->Click();
        TQuery &q = f->Modulo->Q;
        // The description is built from the end value so each case's row is told apart.
        q.FieldByName("comissregdes")->SetAsString(QStringLiteral("FAIXA %1").arg(QLatin1String(c.ate)));
        q.FieldByName("comissregkmde")->SetAsString(QString::fromLatin1(c.de));
        q.FieldByName("comissregkmate")->SetAsString(QString::fromLatin1(c.ate));
        // respondendo presses the listed buttons on each dialog shown and returns the dialog
        // texts. An empty list means the save passed silently.
        const QStringList textos = respondendo({"OK"}, [&] { f->tbGravar->Click(); });
        if (c.aceito) {
            EXPECT_TRUE(textos.isEmpty()) << textos.join('|').toStdString();
        } else {
            EXPECT_EQ(textos, QStringList{"O Quilômetro inicial deve ser menor que o final"});
            // Cancels the refused insert, so the next tbNovo starts from browse instead of
            // stacking on a pending record.
            q.Cancel();
        }
    }
    // The refused range draws no key, so the two accepted ones get 3 and 4 from the sequence set
    // to 2. The typed comma comes back as 150.5.
    EXPECT_EQ(noBanco("select string_agg(comissregcod || ':' || comissregkmde || '-' || comissregkmate, ' ' order by "
                      "comissregcod) from comissaoregiao where comissregcod > 2"),
              "3:100-100 4:100-150.5");
}

TEST_F(Frota, CategoriesAndRegionsUsedByATripCommissionOrAVehicleStay)
{
    const struct {
        bool categoria;
        int chave;
        const char *recusa;
    } casos[] = {
        {true, 1, "Nãó é possível excluir a Categoria de Frota pois está sendo utilizada na comissão por viagem"},
        {true, 2, nullptr},
        {false, 1, "Nãó é possível excluir a Região pois está sendo utilizada na comissão por viagem"},
        {false, 2, nullptr},
        // A vehicle's category is what its trips are paid by.
        {true, 3, "Exclusão Rejeitada. Registro em uso em Veículos (Categoria de Frota 3)."},
    };
    // Vehicle 5 uses category 3, which no trip commission uses, so that refusal comes from a
    // separate check with its own wording.
    tdb.exec("insert into vei (veicod, veides, veicategfrotacod) values (5, 'CARRETA AZUL', 3)");
    for (const auto &c : casos) {
        SCOPED_TRACE((c.categoria ? "categoria " : "regiao ") + std::to_string(c.chave));
        // The cast is needed because the two branches return different screen types. Both are used
        // only through their common FormCadastroCRUD base.
        kv::FormCadastroCRUD *f = c.categoria
                                      ? static_cast<kv::FormCadastroCRUD *>(abre("TFormCategFrota", FormCategFrota, c.chave))
                                      : abre("TFormComissRegiao", FormComissRegiao, c.chave);
        // "&Sim" confirms the deletion question, and "OK" dismisses the refusal when one follows.
        const QStringList textos = respondendo({"&Sim", "OK"}, [&] { f->tbExcluir->Click(); });
        ASSERT_FALSE(textos.isEmpty());
        EXPECT_TRUE(textos[0].startsWith(c.categoria ? "tem certeza que deseja excluir a Categoria"
                                                     : "tem certeza que deseja excluir a Região"))
            << textos[0].toStdString();
        // Holds the table together with its key column, so the query below reads "table where
        // column = key".
        const QString tabela = c.categoria ? "categoriafrota where categfrotacod" : "comissaoregiao where comissregcod";
        if (c.recusa) {
            EXPECT_EQ(textos.value(1), QString::fromUtf8(c.recusa));
            EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1 = %2").arg(tabela).arg(c.chave)), "1");
        } else {
            // When the deletion is allowed, only the confirmation question appears and the row is
            // gone.
            EXPECT_EQ(textos.size(), 1);
            EXPECT_EQ(noBanco(QStringLiteral("select count(*) from %1 = %2").arg(tabela).arg(c.chave)), "0");
        }
        // Deleting the screen makes the next case open a fresh one.
        delete f;
    }
}

// Every value field of the fleet and allowance screens, typed as a clerk
// types a decimal: "17.5" and "17,5" both read seventeen and a half, never
// 175 (a point dropped by a digits-only filter).
TEST_F(Frota, AValueTypedWithAPointOrACommaIsReadAsTheDecimalItIs)
{
    // Puts all four screens into editing: a new category and a new region, the trip commissions of
    // region 1 in alter mode, and a new contract.
    TFormCategFrota *categoria = abre("TFormCategFrota", FormCategFrota, 0);
    categoria->tbNovo->Click();
    TFormComissRegiao *regiao = abre("TFormComissRegiao", FormComissRegiao, 0);
    regiao->tbNovo->Click();
    QPointer<TFormComissViagem> viagem = new TFormComissViagem;
    kv::test::showActive(viagem);
    viagem->Escolhe(1);
    viagem->tbAlterarClick(nullptr);
    QPointer<TFormContratoVerba> contrato = new TFormContratoVerba;
    kv::test::showActive(contrato);
    contrato->tbNovoClick(nullptr);

    const struct {
        QWidget *tela;
        kv::EditBase *campo;
        const char *nome;
    } campos[] = {
        {categoria, categoria->DBEditCapacidade, "Capacidade"},
        {regiao, regiao->DBEditInicial, "Inicial"},
        {regiao, regiao->DBEditFinal, "Final"},
        {viagem, viagem->EditVlFixo, "Valor Fixo"},
        {viagem, viagem->EditValor, "Valor"},
        {contrato, contrato->DBEditValor, "Valor total"},
    };
    for (const auto &c : campos) {
        for (const char *digitado : {"17.5", "17,5"}) {
            SCOPED_TRACE(std::string(c.nome) + " " + digitado);
            // Each screen is brought forward before typing, since keys only reach the focused
            // field of the active window.
            kv::test::showActive(c.tela);
            kv::EditBase *edit = c.campo;
            // Clearing first keeps the typed digits from being appended to an earlier case's text.
            edit->SetText(QString());
            edit->setFocus();
            kv::test::type(QString::fromLatin1(digitado));
            // A point and a comma both display as "17,5".
            EXPECT_EQ(edit->Text(), "17,5");
        }
    }
    // Stored as typed: the trip commission row reads 17.5.
    kv::test::showActive(viagem);
    // Category 2 has no trip commission in region 1, so this entry adds a new listed row. The two
    // value fields are cleared so only the typed value counts.
    viagem->EditCategFrotaCod->SetText("2");
    viagem->EditVlFixo->SetText("");
    viagem->EditValor->SetText("");
    viagem->EditValor->setFocus();
    kv::test::type("17.5");
    // Return stores the typed entry into the QComissViagem list.
    kv::test::key(Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_TRUE(viagem->Modulo().QComissViagem.Locate("comissviagcategfrotacod", 2));
    // Reads the stored decimal as 17.5, so the point was not dropped into 175.
    EXPECT_EQ(viagem->Modulo().QComissViagem.FieldByName("comissviagvlpton")->AsDecimal().toString(), "17.5");
    // These two screens are owned by the test rather than by the globals, so they are deleted
    // here.
    delete viagem.data();
    delete contrato.data();
}

// Opens the trip commission screen on region 1 in alter mode for every test.
struct Viagens : Frota {
    QPointer<TFormComissViagem> form;
    Viagens()
    {
        form = new TFormComissViagem;
        kv::test::showActive(form);
        form->Escolhe(1);
        form->tbAlterarClick(nullptr);
    }
    ~Viagens() override { delete form.data(); }
    // Fills the category and the two values, then stores them with ArmazenaEntrada. It returns the
    // messages shown, empty when the entry is accepted.
    QStringList entra(const char *categoria, const char *fixo, const char *valor)
    {
        form->EditCategFrotaCod->SetText(QString::fromLatin1(categoria));
        form->EditVlFixo->SetText(QString::fromLatin1(fixo));
        form->EditValor->SetText(QString::fromLatin1(valor));
        return respondendo({"OK"}, [&] { form->ArmazenaEntrada(); });
    }
    // Lists the committed rows as "key:category=value/fixed", with a missing fixed value shown as
    // 0, ordered by key.
    QString gravadas()
    {
        return noBanco("select string_agg(comissviagcod || ':' || comissviagcategfrotacod || '=' || comissviagvlpton "
                       "|| '/' || coalesce(comissviagvlptab, 0), ' ' order by comissviagcod) from comissaoviagem");
    }
};

TEST_F(Viagens, GravarDrawsKeysOnlyForAddedRowsAndWritesAllOrNothing)
{
    // A zero value is refused before the category is checked.
    EXPECT_EQ(entra("2", "", "0"), QStringList{"O Valor da Comissão deve ser maior que zero"});
    EXPECT_EQ(entra("", "", "5"), QStringList{"Informe o valor do campo : Categoria"});
    EXPECT_TRUE(entra("1", "12", "55").isEmpty());   // changes the stored row
    EXPECT_TRUE(entra("2", "", "30").isEmpty());     // a fixed value may stay empty
    EXPECT_TRUE(entra("3", "0", "80,5").isEmpty());
    // Three listed rows: row 7 changed plus the two added ones. The refused entries add none.
    EXPECT_EQ(form->Modulo().QComissViagem.RecordCount(), 3);
    EXPECT_EQ(gravadas(), "7:1=50/10") << "nothing before Gravar";

    // A failure in the middle of the apply: nothing of it stays, the rows
    // stay listed, and the screen is still altering.
    tdb.exec("create function f_recusa() returns trigger language plpgsql as $$ begin "
             "if new.comissviagcategfrotacod = 3 then raise exception 'categoria bloqueada'; end if; return new; end $$;"
             "create trigger recusa before insert on comissaoviagem for each row execute function f_recusa()");
    const QStringList textos = respondendo({"OK"}, [&] { EXPECT_FALSE(form->tbGravarClick(nullptr)); });
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].contains("categoria bloqueada")) << textos[0].toStdString();
    // Row 7 still reads 50/10, so its update was undone along with the inserts.
    EXPECT_EQ(gravadas(), "7:1=50/10");
    EXPECT_TRUE(form->Alterando());

    tdb.exec("drop trigger recusa on comissaoviagem");
    // The same listed rows save once the trigger is gone.
    EXPECT_TRUE(form->tbGravarClick(nullptr));
    EXPECT_FALSE(form->Alterando());
    // The changed row keeps its key; the two added ones drew theirs.
    const QString depois = gravadas();
    EXPECT_TRUE(depois.startsWith("7:1=55/12 ")) << depois.toStdString();
    EXPECT_TRUE(depois.contains(":2=30/0")) << depois.toStdString();
    EXPECT_TRUE(depois.contains(":3=80.5/0")) << depois.toStdString();
    // Only the count above 40 is checked, not the exact keys, because PostgreSQL sequences do not
    // roll back and the failed attempt may have used values.
    EXPECT_EQ(noBanco("select count(*) from comissaoviagem where comissviagcod > 40"), "2");
}

TEST_F(Viagens, ADeletionWritesTheRowsWaitingForTheirKeysWithIt)
{
    // The category 2 row is only listed and still waits for its key.
    EXPECT_TRUE(entra("2", "", "30").isEmpty());
    form->EditCategFrotaCod->SetText("1");
    // Choosing category 1, which is row 7, asks what to do. "&Excluir" deletes it and "&Sim"
    // confirms.
    EXPECT_EQ(respondendo({"&Excluir", "&Sim"}, [&] { form->CategoriaEscolhida(); }).value(0),
              "Registro já existente. O que deseja fazer?");
    const QString depois = gravadas();
    // The deletion also wrote the waiting row, which drew 41, the first key after 40.
    EXPECT_TRUE(depois.startsWith("41:2=30/0")) << depois.toStdString();
    EXPECT_FALSE(depois.contains("7:")) << depois.toStdString();
    EXPECT_EQ(gravadas().count(' '), 0);

    // The same category again: Alterar loads its values.
    form->EditCategFrotaCod->SetText("2");
    // Category 2 is now stored, so choosing it again asks the question, and Alterar loads its
    // value 30 into the field.
    respondendo({"&Alterar"}, [&] { form->CategoriaEscolhida(); });
    EXPECT_EQ(form->EditValor->Text(), "30");
    EXPECT_EQ(respondendo({"OK"}, [&] { form->tbGravarClick(nullptr); }), QStringList{});
    // Saving with nothing changed shows no messages and leaves the single row as it was.
    EXPECT_EQ(gravadas(), "41:2=30/0");
}

TEST_F(Viagens, AnEmptyListIsRefused)
{
    tdb.exec("delete from comissaoviagem");
    // Region 2 has no trip commissions after the delete, so its list opens empty.
    form->Escolhe(2);
    form->tbAlterarClick(nullptr);
    EXPECT_EQ(respondendo({"OK"}, [&] { EXPECT_FALSE(form->tbGravarClick(nullptr)); }),
              QStringList{"Informe ao menos uma Categoria de Frota para a Região: ACIMA"});
    // The refusal names the region's description and keeps the screen in alter mode.
    EXPECT_TRUE(form->Alterando());
}

} // namespace
