// The representatives' movements: a new movement's key, defaults and
// creator, the value and required checks, the change stamp, the history
// written with its row or not at all, the newest first in the listing and
// the search by the code written as text.

#include "registers/TFormRCAMv.h"

#include "core/FormBusca.h"
#include "core/tests/ApoioBusca.h"
#include "core/RotinasGravacao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "registers/RegistroCadastros.h"
#include "registers/TDMRCAMv.h"
#include "registers/tests/ApoioRCA.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using kv::test::CorpoMensagem;

// Fixture that opens the movements screen through the screen registry, over the representative
// test database, and shows it. The destructor deletes the form, clears the registry and resets the
// listing hook, so each test starts from an open form and leaves nothing behind.
struct MovimentosRCA : ::testing::Test, kv::test::BancoRCA {
    MovimentosRCA()
    {
        // With setval's default is_called the value 40 counts as already drawn, so the next key is
        // 41. The first test expects 41, and the failed-history test expects 42 after one key is
        // lost.
        tdb.exec("select setval('rcamv_rcamvcod_seq', 40)");
        kv::RegistraTelasCadastros();
        kv::MostraTela(QStringLiteral("TFormRCAMv"));
        kv::test::showActive(FormRCAMv);
    }
    ~MovimentosRCA() override
    {
        delete FormRCAMv;
        kv::LimpaRegistroTelas();
        // The listing test sets this hook to a lambda that captures a local list, so it must be
        // reset before that list goes out of scope.
        kv::MostraListagem = {};
    }
    // Reads a field of the query in the form's data module, which is the row the screen edits.
    TField *mv(const char *nome) const { return FormRCAMv->DMRCAMv->Q.FieldByName(QString::fromLatin1(nome)); }
    // Starts a new movement with only the required company, representative and a one-cent value,
    // so a test can clear or spoil one field at a time. The value is typed with a comma as the
    // decimal separator.
    void novo()
    {
        FormRCAMv->tbNovo->Click();
        mv("rcamvempparcod")->SetAsInteger(10);
        mv("rcamvrcaparcod")->SetAsInteger(7);
        mv("rcamvvalor")->SetAsString(QStringLiteral("0,01"));
    }
    // Reads a stored row back as one space-joined line, so a whole row is compared at once.
    // Booleans come back as t/f and a missing changer as 0. For example, "... 101 t 0 f ..." means
    // the creator is set with its time and there is no change stamp yet.
    QString linha(int codigo) const
    {
        return noBanco(QStringLiteral("select concat_ws(' ', rcamvempparcod, rcamvrcaparcod, rcamvsta, rcamvnatureza,"
                                      " rcamvvalor, rcamvdtlanc = current_date, rcamvcadusuparcod,"
                                      " rcamvcadhorario is not null, coalesce(rcamvaltusuparcod, 0),"
                                      " rcamvalthorario is not null, rcamvhistorico) from rcamv where rcamvcod = %1")
                           .arg(codigo));
    }
};

TEST_F(MovimentosRCA, ANewMovementTakesTheNextKeyItsDefaultsAndItsCreatorWithItsHistory)
{
    novo();
    // Status and nature are joined, so "AD" checks both defaults of a new row.
    EXPECT_EQ(mv("rcamvsta")->AsString() + mv("rcamvnatureza")->AsString(), "AD");
    FormRCAMv->MemoHistorico->SetText(QStringLiteral("ACERTO DE MARCO"));
    // The script records every modal dialog shown while it lives, so an empty list after the click
    // means the save showed no message.
    kv::ModalScript script;
    FormRCAMv->tbGravar->Click();
    // The streamed text is evaluated only when the assertion fails, which is exactly when the
    // first shown entry exists.
    ASSERT_TRUE(script.shown().empty()) << script.shown()[0].text.toStdString();
    EXPECT_EQ(linha(41), "10 7 A D 0.01 t 101 t 0 f ACERTO DE MARCO");
    EXPECT_EQ(FormRCAMv->EditRcaDes->Text(), "ANA VENDAS");
    EXPECT_EQ(FormRCAMv->EditEmpDes->Text(), "EMPRESA DEZ LTDA");

    // A later save stamps only the change.
    const QString criacao = noBanco("select rcamvcadhorario from rcamv where rcamvcod = 41");
    // Edits the same row, so the save is an update: the creation time must match the one read
    // before, and the change user and time must now be filled.
    FormRCAMv->tbAlterar->Click();
    mv("rcamvnatureza")->SetAsString(QStringLiteral("C"));
    FormRCAMv->tbGravar->Click();
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(noBanco("select rcamvcadhorario from rcamv where rcamvcod = 41"), criacao);
    EXPECT_EQ(linha(41), "10 7 A C 0.01 t 101 t 101 t ACERTO DE MARCO");
}

TEST_F(MovimentosRCA, AValueOfZeroAndAnEmptyRequiredFieldAreRefused)
{
    // Each case spoils one field of an otherwise valid new movement. A null valor means the field
    // is cleared instead of set as text, and zero and a negative value get the same message.
    const struct {
        const char *coluna, *valor, *mensagem;
    } casos[] = {
        {"rcamvvalor", "0", "O valor deve ser maior que zero."},
        {"rcamvvalor", "-5", "O valor deve ser maior que zero."},
        {"rcamvempparcod", nullptr, "É obrigatório o preenchimento do campo \"Empresa\""},
        {"rcamvrcaparcod", nullptr, "É obrigatório o preenchimento do campo \"Rca\""},
    };
    for (const auto &c : casos) {
        novo();
        if (c.valor)
            mv(c.coluna)->SetAsString(QString::fromLatin1(c.valor));
        else
            mv(c.coluna)->Clear();
        kv::ModalScript script;
        // Answers the expected refusal so the modal returns instead of waiting.
        script.result(1);
        FormRCAMv->tbGravar->Click();
        ASSERT_EQ(script.shown().size(), 1u) << c.coluna;
        EXPECT_EQ(CorpoMensagem(script.shown()[0].text), QString::fromUtf8(c.mensagem));
        // The table starts empty, so a count of zero after each case shows the refused save wrote
        // nothing.
        EXPECT_EQ(noBanco("select count(*) from rcamv"), "0");
        // Cancelling the insert lets the next novo() start a fresh insert instead of working on
        // the refused one.
        FormRCAMv->Controle()->Cancelar();
    }
}

TEST_F(MovimentosRCA, AFailedHistoryLeavesNoMovementAndASecondSaveStoresBoth)
{
    // The trigger fires before update, not insert, so the history is refused after the row's
    // insert. Finding no row afterwards shows that the insert and the history update were rolled
    // back together.
    tdb.exec(R"(create function recusa_historico() returns trigger language plpgsql as $$
                begin if new.rcamvhistorico = 'RECUSADO' then raise exception 'historico recusado'; end if;
                return new; end $$;
                create trigger recusa_historico before update on rcamv for each row
                  execute function recusa_historico())");
    novo();
    FormRCAMv->MemoHistorico->SetText(QStringLiteral("RECUSADO"));
    {
        kv::ModalScript script;
        script.result(1);
        FormRCAMv->tbGravar->Click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.contains("historico recusado"));
    }
    EXPECT_EQ(noBanco("select count(*) from rcamv"), "0");
    // Still a new movement being typed, without the key its post drew.
    EXPECT_EQ(FormRCAMv->DMRCAMv->Q.State(), dsInsert);
    EXPECT_EQ(FormRCAMv->MemoHistorico->Text(), "RECUSADO");

    // The second attempt keeps the same insert and changes only the history.
    FormRCAMv->MemoHistorico->SetText(QStringLiteral("ACEITO"));
    kv::ModalScript script;
    FormRCAMv->tbGravar->Click();
    EXPECT_TRUE(script.shown().empty());
    // The key the failed attempt drew is gone: a gap, never a reuse.
    EXPECT_EQ(noBanco("select string_agg(rcamvcod || ' ' || rcamvhistorico || ' ' || rcamvcadusuparcod, ',')"
                      " from rcamv"),
              "42 ACEITO 101");
}

TEST_F(MovimentosRCA, TheListingShowsTheNewestFirstAndTheSearchMatchesTheCode)
{
    // The rows are inserted out of key order and include an inactive one (status I). The listing
    // still shows all three, ordered by key descending.
    tdb.exec("insert into rcamv (rcamvcod, rcamvempparcod, rcamvrcaparcod, rcamvsta, rcamvvalor, rcamvnatureza)"
             " values (3, 10, 7, 'A', 1, 'C'), (12, 10, 9, 'A', 2, 'D'), (7, 10, 7, 'I', 3, 'D')");
    QStringList listados;
    // Collects the rows instead of showing the listing. Field 0 is the movement code and
    // rca_descricao is the representative's name.
    kv::MostraListagem = [&](kv::DadosListagem &d) {
        for (d.consulta->First(); !d.consulta->Eof(); d.consulta->Next())
            listados << d.consulta->Fields()[0]->AsString() + ':' + d.consulta->FieldByName("rca_descricao")->AsString();
    };
    FormRCAMv->tbListagem->Click();
    EXPECT_EQ(listados.join(','), "12:BRUNO VENDAS,7:ANA VENDAS,3:ANA VENDAS");

    QStringList buscados;
    kv::ModalScript script;
    // The helper reads the search grid and then cancels, so no chosen row returns to the form.
    script.answer(apoiobusca::olhaECancela([&](kv::FormBusca &f) {
        TDataSet *ds = f.DBGridB->DataSource()->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            buscados << ds->Fields()[0]->AsString();
    }));
    FormRCAMv->tbBuscar->Click();
    // The search matches the code written as text; the dialog keeps its
    // own column order.
    buscados.sort();
    // Sorting as text puts "12" before "3" and "7", so the expected order is textual, not numeric.
    EXPECT_EQ(buscados.join(','), "12,3,7");
}

} // namespace
