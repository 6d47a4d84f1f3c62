// A screen given back as the user left it when its save fails: a cached
// dataset with a stored row edited, one deleted, one added and one being
// typed, beside controls of the screen's own (a code, a check, a grid of
// marks, a disabled button) and a counter no control holds. Whatever the
// failed save did to them (posted, applied, drew keys, cleared, disabled),
// a failure at any statement of its transaction, a "Não" before it and a
// refusal inside it give everything back, and the next save writes what a
// first save writes.

#include "core/TelaDigitada.h"

#include "core/TControleTransacao.h"
#include "core/tests/ApoioFalhaInjetada.h"
#include "core/tests/ApoioTelas.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TelaDigitadaTeste : ::testing::Test, kv::test::BancoDeTela {
    TQuery q;
    TDataSource fonte{&q};
    QWidget tela;
    TDBEdit *nome = new TDBEdit(&tela);
    TEdit *codigo = new TEdit(&tela);
    TCheckBox *urgente = new TCheckBox(&tela);
    TStringGrid *marcas = new TStringGrid(&tela);
    TButton *gravar = new TButton(&tela);
    TLabel *total = new TLabel(&tela);
    int linhasTocadas = 0;

    TelaDigitadaTeste()
    {
        tdb.exec("create table item (id integer primary key, nome varchar(20) not null)");
        tdb.exec("insert into item values (1, 'ARROZ'), (2, 'FEIJAO'), (3, 'SAL')");
        tdb.exec("create sequence item_seq start 50");
        q.SetDatabase(&db);
        q.SQL.SetText(QStringLiteral("select id, nome from item order by id"));
        q.SetCachedUpdates(true);
        q.SetTableName(QStringLiteral("item"));
        q.SetKeyFieldNames(QStringLiteral("id"));
        q.Open();
        nome->SetDataSource(&fonte);
        nome->SetDataField(QStringLiteral("nome"));
        marcas->setColumnCount(2);
        marcas->SetRowCount(2);
        marcas->SetCells(0, 0, QStringLiteral("PEDIDO 2"));
        marcas->SetCells(0, 1, QStringLiteral("PEDIDO 4"));
        kv::test::showActive(&tela);

        // Row 2 renamed, row 3 deleted, row 4 added, row 5 being typed.
        q.Locate(QStringLiteral("id"), 2);
        q.Edit();
        q.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("FEIJAO PRETO"));
        q.Post();
        q.Locate(QStringLiteral("id"), 3);
        q.Delete();
        q.Append();
        q.FieldByName(QStringLiteral("id"))->SetAsInteger(4);
        q.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("OLEO"));
        q.Post();
        q.Append();
        q.FieldByName(QStringLiteral("id"))->SetAsInteger(5);
        digita(nome, "ACUCAR");
        digita(codigo, "77");
        urgente->setChecked(true);
        marcas->SetCells(1, 1, QStringLiteral("X"));
        total->setText(QStringLiteral("4 itens"));
        linhasTocadas = 3;
    }
    static void digita(QWidget *campo, const char *texto)
    {
        campo->setFocus();
        QCoreApplication::processEvents();
        kv::test::type(QString::fromLatin1(texto));
    }

    // What the screen shows and holds, row by row with each row's update.
    QString quadro()
    {
        // What the controls hold is what the record holds.
        q.UpdateRecord();
        QStringList linhas;
        const int atual = q.RecNo();
        const auto estado = q.State();
        for (int r = 1; r <= q.RecordCount() + (estado == dsInsert ? 1 : 0); ++r)
            linhas << q.ValueAt(r, q.FieldByName(QStringLiteral("id"))).toString() + QLatin1Char(':')
                          + q.ValueAt(r, q.FieldByName(QStringLiteral("nome"))).toString();
        return QStringLiteral("%1|estado %2 na linha %3|%4|%5|%6|%7|%8|%9|%10")
            .arg(linhas.join(u','))
            .arg(int(estado))
            .arg(atual)
            .arg(nome->text(), codigo->text())
            .arg(urgente->isChecked())
            .arg(marcas->Cells(1, 1) + marcas->Cells(1, 0))
            .arg(gravar->isEnabled())
            .arg(total->text())
            .arg(linhasTocadas);
    }

    // The screen's save: it posts, draws the new rows' keys, applies and
    // commits in one transaction, clearing and disabling on its way as a
    // screen does; `resposta` false stops it as a "Não" would.
    bool grava(bool resposta = true)
    {
        kv::TelaDigitada digitada(&tela, {&q});
        digitada.Guarda(linhasTocadas);
        q.Post();
        linhasTocadas = 0;
        gravar->setEnabled(false);
        codigo->clear();
        urgente->setChecked(false);
        marcas->SetCells(1, 1, QString());
        total->setText(QStringLiteral("gravando"));
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName(QStringLiteral("id"))->AsInteger() >= 4) {
                q.Edit();
                q.FieldByName(QStringLiteral("id"))
                    ->SetValue(tdb.scalar("select nextval('item_seq')").toInt());
                q.Post();
            }
        if (!resposta)
            return false;
        TControleTransacao::IniciarTransacao(this);
        try {
            q.ApplyUpdates();
            TControleTransacao::ConfirmarTransacao(this);
        } catch (...) {
            TControleTransacao::DesfazerTransacao(this);
            throw;
        }
        q.CommitUpdates();
        digitada.Gravada();
        return true;
    }
    QString itens() const { return noBanco("select string_agg(id || ':' || nome, ',' order by id) from item"); }
};

TEST_F(TelaDigitadaTeste, AFailureAtEachStatementGivesTheScreenBackAndTheNextSaveIsAFirstOne)
{
    const QString digitado = quadro();
    ASSERT_EQ(digitado, "1:ARROZ,2:FEIJAO PRETO,4:OLEO,5:ACUCAR|estado 3 na linha 4|ACUCAR|77|1|X|1|4 itens|3")
        << digitado.toStdString();
    QStringList falhas;
    kv::test::FalhaEmCadaComando(
        db,
        [&] {
            try {
                grava();
            } catch (const kv::BaseException &e) {
                falhas << e.message();
            }
        },
        [&](int) {
            EXPECT_EQ(quadro(), digitado) << falhas.last().toStdString();
            EXPECT_EQ(itens(), "1:ARROZ,2:FEIJAO,3:SAL") << falhas.last().toStdString();
        },
        10);
    // The deletion, the change and both insertions, then the commit.
    EXPECT_EQ(falhas, QStringList({"falha injetada no comando 1 (UPDATE em item)",
                                   "falha injetada no comando 2 (DELETE em item)",
                                   "falha injetada no comando 3 (INSERT em item)",
                                   "falha injetada no comando 4 (INSERT em item)",
                                   "falha injetada no comando 5 (COMMIT)"}));
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_FALSE(q.UpdatesPending());
    // Each failed attempt drew two keys from the sequence and gave them up.
    EXPECT_EQ(itens(), "1:ARROZ,2:FEIJAO PRETO,60:OLEO,61:ACUCAR");
}

TEST_F(TelaDigitadaTeste, ANoAndARefusalInsideTheTransactionGiveTheScreenBackToo)
{
    const QString digitado = quadro();
    EXPECT_FALSE(grava(false));
    EXPECT_EQ(quadro(), digitado);

    tdb.exec("alter table item add constraint sem_sal check (nome <> 'OLEO')");
    EXPECT_THROW(grava(), kv::BaseException);
    EXPECT_EQ(quadro(), digitado);
    EXPECT_EQ(itens(), "1:ARROZ,2:FEIJAO,3:SAL");

    // The user types the line again and saves.
    q.Locate(QStringLiteral("id"), 4);
    EXPECT_EQ(q.State(), dsBrowse);
    q.Edit();
    q.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("OLEO DE SOJA"));
    EXPECT_TRUE(grava());
    EXPECT_EQ(itens(), "1:ARROZ,2:FEIJAO PRETO,54:OLEO DE SOJA,55:ACUCAR");
}

} // namespace
