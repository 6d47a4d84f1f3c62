// The masked edits of the screens, typed as a clerk types them on the demo
// data: the screen opened from the registry, a new record begun with
// "Novo" where the screen has one, the edit's tab brought forward, the
// digits typed into the focused edit and the edit left. What the edit shows
// while typed and what the record (or the plain edit) reads afterwards are
// checked for each; the CNPJ/CPF of the partner registers takes its mask
// from what was typed once the edit is left.

#include "app/tests/ProgramaDemo.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "shell/RegistroTelas.h"
#include "tests/support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// The window of a screen's class that the registry opened; null when none.
QWidget *janelaDaClasse(const char *classe)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && QLatin1String(w->metaObject()->className()) == QLatin1String(classe))
            return w;
    return nullptr;
}

// The edit named so, or the data-aware edit of the field so named.
QLineEdit *editDe(QWidget *janela, const QString &nome)
{
    if (auto *e = janela->findChild<QLineEdit *>(nome))
        return e;
    for (TDBEdit *e : janela->findChildren<TDBEdit *>())
        if (e->Field() && e->Field()->FieldName() == nome && e->isVisibleTo(janela))
            return e;
    return nullptr;
}

// Brings forward every tab page that holds the edit.
void mostraAba(QWidget *janela, QWidget *edit)
{
    for (QTabWidget *abas : janela->findChildren<QTabWidget *>())
        for (int i = 0; i < abas->count(); ++i)
            if (abas->widget(i)->isAncestorOf(edit))
                abas->setCurrentIndex(i);
}

// Leaves the edit as Tab does: the focus goes to the next control that
// takes it.
void sai(QLineEdit *edit)
{
    QWidget *proximo = edit->nextInFocusChain();
    while (proximo != edit
           && !(proximo->isEnabled() && proximo->isVisible() && (proximo->focusPolicy() & Qt::TabFocus)))
        proximo = proximo->nextInFocusChain();
    proximo->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

// What the record reads after the edit was left: a date as "yyyy-MM-dd",
// any other field as its text; a plain masked edit its own text.
QString lido(QLineEdit *edit)
{
    if (auto *db = qobject_cast<TDBEdit *>(edit)) {
        const TField *f = db->Field();
        if (!f)
            return QStringLiteral("(no field)");
        if (f->IsNull())
            return QStringLiteral("(null)");
        if (f->DataType() == ftDate || f->DataType() == ftDateTime)
            return f->AsDateTime().date().toString(Qt::ISODate);
        return f->AsString();
    }
    if (auto *m = qobject_cast<TMaskEdit *>(edit))
        return m->Text();
    return edit->text();
}

class MascarasDigitadas : public ::testing::Test
{
protected:
    // Opens the screen and begins a new record where it has "Novo"; the
    // window, or null (the test failed) when it did not open.
    static QWidget *abreNovo(const char *classe)
    {
        kv::MostraTela(QString::fromLatin1(classe));
        QCoreApplication::processEvents();
        QWidget *janela = janelaDaClasse(classe);
        if (!janela) {
            ADD_FAILURE() << classe << " did not open";
            return nullptr;
        }
        kv::test::showActive(janela);
        if (auto *novo = janela->findChild<QAbstractButton *>(QStringLiteral("tbNovo")); novo && novo->isEnabled())
            novo->click();
        QCoreApplication::processEvents();
        return janela;
    }

    // Types into the edit as a clerk does: tabbed into, the digits, left.
    // What the edit showed before it was left (and, when asked, what it
    // read then).
    static QString digita(QWidget *janela, QLineEdit *edit, const QString &texto, QString *lidoAntes = nullptr)
    {
        mostraAba(janela, edit);
        kv::test::showActive(janela);
        edit->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        kv::test::type(texto);
        const QString mostrado = edit->displayText();
        if (lidoAntes)
            *lidoAntes = lido(edit);
        sai(edit);
        return mostrado;
    }
};

TEST_F(MascarasDigitadas, EveryMaskedEditShowsAndReadsWhatWasTypedThroughItsMask)
{
    kv::test::ProgramaDemo programa(QStringLiteral("kelvora"), QStringLiteral("kelvora"));
    ASSERT_FALSE(HasFatalFailure());
    // A date typed as its eight digits ("hoje": today's, for the producer's
    // exit date, which may be neither before the emission the new entry
    // starts with, today, nor after today); a CEP kept with its punctuation (the partner
    // data module's mask). The customer's CEPs, kept as their eight
    // digits, are typed in the customer register's own test.
    // The first due date of a negotiated plan is emptied with the rest of
    // its group when the group is left: what it read is taken before.
    const struct {
        const char *tela, *edit, *digitado, *mostrado, *lido;
        bool limpaAoSair = false;
    } casos[] = {
        // Registers.
        {"TFormFun", "funadmissao", "25112026", "25/11/2026", "2026-11-25"},
        {"TFormFun", "fundemissao", "25112026", "25/11/2026", "2026-11-25"},
        {"TFormFun", "fundentdoc", "25112026", "25/11/2026", "2026-11-25"},
        {"TFormFun", "fundtnasc", "25112026", "25/11/2026", "2026-11-25"},
        {"TFormFun", "parrgdemi", "25112026", "25/11/2026", "2026-11-25"},
        {"TFormFun", "parcep", "01310100", "01.310-100", "01.310-100"},
        {"TFormEmp", "parcep", "01310100", "01.310-100", "01.310-100"},
        {"TFormRep", "parcep", "01310100", "01.310-100", "01.310-100"},
        {"TFormMot", "parcep", "01310100", "01.310-100", "01.310-100"},
        {"TFormProm", "parcep", "01310100", "01.310-100", "01.310-100"},
        {"TFormSup", "parcep", "01310100", "01.310-100", "01.310-100"},
        {"TFormCli", "clidnasc", "25112026", "25/11/2026", "2026-11-25"},
        {"TFormCamp", "campdini", "25112026", "25/11/2026", "2026-11-25"},
        {"TFormCamp", "campdfim", "25112026", "25/11/2026", "2026-11-25"},
        {"TFormCanal_Atendimento", "ca_dt_vinc_inicio", "25112026", "25/11/2026", "2026-11-25"},
        {"TFormCanal_Atendimento", "ca_dt_vinc_final", "25112026", "25/11/2026", "2026-11-25"},
        // Documents' dates.
        {"TFormNF", "nfdtemi", "25112026", "25/11/2026", "2026-11-25"},
        {"TFormOutrasNFEs", "nfdtemi", "25112026", "25/11/2026", "2026-11-25"},
        {"TFormOutrasNFEs", "nfdtsai", "25112030", "25/11/2030", "2030-11-25"},
        {"TFormCTe", "ctedtemi", "25112026", "25/11/2026", "2026-11-25"},
        {"TFormCTe", "ctedtsai", "25112030", "25/11/2030", "2030-11-25"},
        {"TFormNFProd", "nfdsai", "hoje", "hoje", "hoje"},
        {"TFormNFProd", "nfdlan", "25112026", "25/11/2026", "2026-11-25"},
        {"TFormNFEntradaAguaEnergiaGas", "servdtemi", "25112026", "25/11/2026", "2026-11-25"},
        {"TFormNFEntradaAguaEnergiaGas", "servdtentsai", "25112026", "25/11/2026", "2026-11-25"},
        // Instalments' due dates in plain masked edits.
        {"TFormCTe", "EditCTePlpgDVenc", "25112026", "25/11/2026", "25/11/2026"},
        {"TFormNFImportacao", "EditDIdtReg", "25112026", "25/11/2026", "25/11/2026"},
        {"TFormNFImportacao", "MkVenc", "25112026", "25/11/2026", "25/11/2026"},
        {"TFormPV", "EditDtVenc", "25112026", "25/11/2026", "25/11/2026"},
        {"TFormPVServ", "EditDtVenc", "25112026", "25/11/2026", "25/11/2026", true},
    };
    const QDate hoje = QDate::currentDate();
    const auto texto = [&](const char *t, const char *formato) {
        return QLatin1String(t) == QLatin1String("hoje") ? hoje.toString(QLatin1String(formato)) : QString::fromLatin1(t);
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.tela) + ": " + c.edit);
        kv::ModalScript roteiro;
        for (int i = 0; i < 4; ++i)
            roteiro.result(mrCancel);
        QPointer<QWidget> janela = abreNovo(c.tela);
        if (!janela)
            continue;
        QLineEdit *edit = editDe(janela, QString::fromLatin1(c.edit));
        if (!edit) {
            ADD_FAILURE() << "no such edit";
        } else if (!edit->isEnabled() || edit->isReadOnly()) {
            ADD_FAILURE() << "the edit takes no typing after Novo";
        } else {
            const QString mostrado = texto(c.mostrado, "dd/MM/yyyy");
            QString lidoAntes;
            EXPECT_EQ(digita(janela, edit, texto(c.digitado, "ddMMyyyy"), &lidoAntes), mostrado);
            EXPECT_EQ(c.limpaAoSair ? lidoAntes : lido(edit), texto(c.lido, "yyyy-MM-dd"));
            if (!c.limpaAoSair)
                EXPECT_EQ(edit->displayText(), mostrado) << "once left";
        }
        for (const kv::ShownDialog &d : roteiro.shown())
            ADD_FAILURE() << "a message: " << d.text.toStdString();
        kv::test::FechaJanela(janela);
    }
}

TEST_F(MascarasDigitadas, TheDocumentOfEveryPartnerRegisterIsTypedBareAndShownByItsKindOnceLeft)
{
    kv::test::ProgramaDemo programa(QStringLiteral("kelvora"), QStringLiteral("kelvora"));
    ASSERT_FALSE(HasFatalFailure());
    // The supplier register drops the mask whenever the document is
    // entered; the customer, company, employee and supplier's
    // representative registers only on a new record, keeping it once set.
    const struct {
        const char *tela, *digitado, *mostrado, *mascara;
        bool limpaAoEntrar;
    } casos[] = {
        {"TFormCli", "73412658928", "734.126.589-28", "000.000.000-00;0;_", false},
        {"TFormCli", "45832069000110", "45.832.069/0001-10", "00.000.000/0000-00;0;_", false},
        {"TFormCli", "12ABC34501DE35", "12.ABC.345/01DE-35", "AA.AAA.AAA/AAAA-00;0;_", false},
        {"TFormForn", "73412658928", "734.126.589-28", "000.000.000-00;0;_", true},
        {"TFormForn", "12ABC34501DE35", "12.ABC.345/01DE-35", "AA.AAA.AAA/AAAA-00;0;_", true},
        {"TFormEmp", "45832069000110", "45.832.069/0001-10", "00.000.000/0000-00;0;_", false},
        {"TFormFun", "73412658928", "734.126.589-28", "000.000.000-00;0;_", false},
        {"TFormRep", "73412658928", "734.126.589-28", "000.000.000-00;0;_", false},
        {"TFormRep", "45832069000110", "45.832.069/0001-10", "00.000.000/0000-00;0;_", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.tela) + ": " + c.digitado);
        kv::ModalScript roteiro;
        for (int i = 0; i < 4; ++i)
            roteiro.result(mrCancel);
        QPointer<QWidget> janela = abreNovo(c.tela);
        if (!janela)
            continue;
        auto *edit = qobject_cast<TDBEdit *>(editDe(janela, QStringLiteral("parcnpjcpf")));
        if (!edit) {
            ADD_FAILURE() << "no document edit";
            kv::test::FechaJanela(janela);
            continue;
        }
        // While it is typed the document has no mask: the letters and
        // digits go in as they come.
        mostraAba(janela, edit);
        kv::test::showActive(janela);
        edit->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        kv::test::type(QString::fromLatin1(c.digitado));
        EXPECT_EQ(edit->inputMask(), QString()) << "while typed";
        EXPECT_EQ(edit->displayText(), QString::fromLatin1(c.digitado)) << "while typed";
        sai(edit);
        EXPECT_EQ(edit->Field()->AsString(), QString::fromLatin1(c.digitado)) << "kept bare";
        EXPECT_EQ(edit->Field()->EditMask(), QString::fromLatin1(c.mascara));
        EXPECT_EQ(edit->displayText(), QString::fromLatin1(c.mostrado)) << "once left";
        // Entered again.
        edit->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(edit->displayText(), QString::fromLatin1(c.limpaAoEntrar ? c.digitado : c.mostrado))
            << "entered again";
        sai(edit);
        for (const kv::ShownDialog &d : roteiro.shown())
            ADD_FAILURE() << "a message: " << d.text.toStdString();
        kv::test::FechaJanela(janela);
    }
}

} // namespace
