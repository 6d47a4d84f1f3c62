// Every screen the subsystems register, opened as a new user would meet it:
// on the demo data, after the program's own sign-in, on a laptop's screen
// of 1366x768 (the test's virtual screen). A screen must open without a
// message or an error, and on every page of it each caption, label, check,
// radio and button text and each tab must fit its box and its containers,
// no radio or check item may be squashed, no two texts may be drawn over
// each other, and the window must fit the screen.
//
// With KV_CAPTURAS naming a folder, a picture of each page of each screen
// is saved there, to look at.

#include "app/tests/ProgramaDemo.h"
#include "core/Aplicacao.h"
#include "core/ListaForms.h"
#include "core/RotinasBematech.h"
#include "core/TRegistroWindows.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/Legibilidade.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <utility>
#include <vector>

namespace {

// Problems the test accepts, each for a reason; matched as the start of a
// problem line ("<screen>: <control> ..."). A text a screen's own layout
// cuts is mended in that screen, not listed here.
const std::vector<std::pair<QString, QString>> &excecoes()
{
    static const std::vector<std::pair<QString, QString>> lista{
        {QStringLiteral("TFormConsultaPVCar: GroupBoxFiltros/"),
         QStringLiteral("the filters open folded to their first row; \"Mais Filtros\" unfolds the rest")},
        // Grids whose columns are given without titles: they show their
        // fields' names until titles are given to them.
        {QStringLiteral("TFormAutorizDescEspecial: PageControl1/TabPedido/DBGridPedidos "),
         QStringLiteral("the order requests' columns come from their query, untitled")},
        {QStringLiteral("TFormAutorizDescEspecial: PageControl1/TabItens/DBGridPedidosItens "),
         QStringLiteral("the item requests' columns come from their query, untitled")},
        {QStringLiteral("TFormProdutoUVE: DBGridUVE "), QStringLiteral("the alternative packagings' columns are untitled")},
        {QStringLiteral("TFormProdutoFPE: DBGridFPE "), QStringLiteral("the product's suppliers' columns are untitled")},
        {QStringLiteral("TFormCli: PageControl1/TabSheet3/DBGridCliEnd "),
         QStringLiteral("the customer's other addresses' columns are untitled")},
        {QStringLiteral("TFormConf: PageControl1/DBGridImpr "), QStringLiteral("the printers' columns are untitled")},
        {QStringLiteral("TFormConf: PageControl1/DBGridEsi "), QStringLiteral("the print routing's columns are untitled")},
    };
    return lista;
}

// The masks of the screens' designs, as "<screen>: <control>" (or
// "<screen>: <field>") and its mask; a mask without its two options keeps
// the literals and shows "_" in the empty places.
const std::vector<std::pair<const char *, const char *>> &mascarasDasTelas()
{
    static const std::vector<std::pair<const char *, const char *>> tabela{
        // The import invoice: the declaration's dates and the instalment's
        // due date.
        {"TFormNFImportacao: EditDIdtReg", "!99/99/9999;1;_"},
        {"TFormNFImportacao: EditDIDtDesemb", "!99/99/9999;1;_"},
        {"TFormNFImportacao: MkVenc", "!99/99/9999;1;_"},
        // The goods entry: the instalment and the other expenses.
        {"TFormNF: EditParcVenc", "!99/99/9999;1;_"},
        {"TFormNF: EditDespEmissao", "!99/99/9999;1;_"},
        {"TFormNF: EditDespSaida", "!99/99/9999;1;_"},
        {"TFormNF: EditDespVenc", "!99/99/9999;1;_"},
        // Receivables and payables: the instalments' due dates.
        {"TFormCPRRec: EditVenc", "!99/99/9999;1;_"},
        {"TFormCPRPag: MEditVenc", "!99/99/9999;1;_"},
        {"TFormCPRPag: MkEditComp", "!99/99/9999;1;_"},
        {"TFormPagDoc: MEditVenc", "!99/99/9999;1;_"},
        // The return to a supplier's instalment, the CT-e's.
        {"TFormNFDev: MkVenc", "!99/99/9999;1;_"},
        {"TFormCTe: EditCTePlpgDVenc", "!99/99/9999;1;_"},
        // The customer: the birth date, and the commercial, delivery and
        // billing CEPs kept as their eight digits.
        {"TFormCli: clidnasc", "!99/99/9999;1;_"},
        {"TFormCli: parcep", "00.000\\-000;0;_"},
        {"TFormCli: clicepent", "00.000\\-000;0;_"},
        {"TFormCli: clicepcob", "00.000\\-000;0;_"},
    };
    return tabela;
}

bool aceito(const QString &problema)
{
    for (const auto &[inicio, motivo] : excecoes())
        if (problema.startsWith(inicio))
            return true;
    return false;
}

QString nomeArquivo(QString texto)
{
    texto.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    return texto;
}

void captura(QWidget *janela, const QString &classe)
{
    const QString pasta = qEnvironmentVariable("KV_CAPTURAS");
    if (pasta.isEmpty())
        return;
    QDir().mkpath(pasta);
    auto salva = [&](const QString &pagina) {
        janela->grab().save(QStringLiteral("%1/%2%3.png").arg(pasta, classe, pagina));
    };
    salva(QString());
    for (QTabWidget *abas : janela->findChildren<QTabWidget *>()) {
        if (!abas->isVisibleTo(janela))
            continue;
        const int antes = abas->currentIndex();
        for (int i = 0; i < abas->count(); ++i) {
            if (i == antes || !abas->isTabVisible(i))
                continue;
            {
                const QSignalBlocker quieto(abas);
                abas->setCurrentIndex(i);
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            salva(QLatin1Char('-') + nomeArquivo(abas->tabText(i)));
        }
        const QSignalBlocker quieto(abas);
        abas->setCurrentIndex(antes);
    }
}

// The edit masks a screen shows, by "<screen>: <control>" for a masked
// edit and "<screen>: <field>" for the field of a data-aware edit or of a
// grid's column.
void colheMascaras(QWidget *janela, const QString &classe, std::map<QString, QString> &mascaras)
{
    const QString prefixo = classe + QStringLiteral(": ");
    for (TMaskEdit *e : janela->findChildren<TMaskEdit *>())
        if (!e->EditMask().isEmpty())
            mascaras[prefixo + e->objectName()] = e->EditMask();
    const auto doCampo = [&](const TField *f) {
        if (f && !f->EditMask().isEmpty())
            mascaras[prefixo + f->FieldName()] = f->EditMask();
    };
    for (TDBEdit *e : janela->findChildren<TDBEdit *>())
        doCampo(e->Field());
    for (TDBGrid *g : janela->findChildren<TDBGrid *>())
        for (int i = 0; i < g->ColumnCount(); ++i)
            doCampo(g->Columns(i)->Field());
}

class TelasDemo : public ::testing::Test
{
protected:
    // Every edit mask of the screens opened, as colheMascaras names them.
    std::map<QString, QString> mascaras;

    // Opens one screen, measures every window it shows, and closes them.
    QStringList abre(const QString &classe)
    {
        QStringList falhas;
        auto falha = [&](const QString &texto) { falhas << classe + QStringLiteral(": ") + texto; };
        const auto antes = kv::test::JanelasAbertas();
        kv::setExceptionHandler([&](const std::exception &e) { falha(QStringLiteral("error: ") + QString::fromUtf8(e.what())); },
                                this);
        {
            // A message on opening is a failure; a screen shown modally is
            // measured and closed.
            kv::ModalScript roteiro;
            for (int i = 0; i < 4; ++i)
                roteiro.call([&](QDialog &dlg) {
                    if (QString::fromLatin1(dlg.metaObject()->className()) != QLatin1String("TFormMens")) {
                        for (const QString &p : kv::test::ProblemasLegibilidadeDasAbas(&dlg))
                            falha(p);
                        colheMascaras(&dlg, classe, mascaras);
                        captura(&dlg, classe);
                    }
                    dlg.done(mrCancel);
                });
            try {
                kv::MostraTela(classe);
                QCoreApplication::processEvents();
            } catch (const std::exception &e) {
                falha(QStringLiteral("error on opening: ") + QString::fromUtf8(e.what()));
            }
            for (const kv::ShownDialog &d : roteiro.shown())
                if (d.dialogClass == QLatin1String("TFormMens"))
                    falha(QStringLiteral("a message on opening: ") + d.text);
        }
        for (const QPointer<QWidget> &janela : kv::test::JanelasAbertas()) {
            if (!janela || antes.contains(janela))
                continue;
            for (const QString &p : kv::test::ProblemasLegibilidadeDasAbas(janela))
                falha(p);
            colheMascaras(janela, classe, mascaras);
            captura(janela, classe);
            kv::test::FechaJanela(janela);
        }
        kv::clearExceptionHandler(this);
        return falhas;
    }
};

TEST_F(TelasDemo, EveryRegisteredScreenOpensLegiblyOnTheDemoData)
{
    kv::test::ProgramaDemo programa(QStringLiteral("kelvora"), QStringLiteral("kelvora"));
    ASSERT_FALSE(HasFatalFailure());
#ifdef KV_TEST_IMPRESSORA_FISCAL
    // Screens that read the fiscal printer when they open: this run's
    // workstation has the stand-in of the printer's library.
    GravaRegistro(QString::fromLatin1(kv::ChaveBibliotecaBematech), QStringLiteral(KV_TEST_IMPRESSORA_FISCAL));
#endif

    QStringList falhas, aceitas;
    int abertas = 0;
    for (const QString &classe : kv::TelasConhecidas()) {
        if (!kv::TelaRegistrada(classe))
            continue;
        ++abertas;
        for (const QString &f : abre(classe))
            (aceito(f) ? aceitas : falhas) << f;
    }
    LiberaListaForms();
    std::cout << abertas << " screens opened; " << aceitas.size() << " known problems accepted, " << falhas.size()
              << " found\n";
    for (const QString &a : std::as_const(aceitas))
        std::cout << "  accepted: " << a.toStdString() << '\n';
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(QLatin1Char('\n')).toStdString();
    // Every edit takes the mask its screen's design gives it.
    std::cout << "masks:\n";
    for (const auto &[onde, mascara] : mascaras)
        std::cout << "  " << onde.toStdString() << " = " << mascara.toStdString() << '\n';
    const auto completa = [](QString mascara) {
        return mascara.contains(QLatin1Char(';')) ? mascara : mascara + QStringLiteral(";1;_");
    };
    for (const auto &[onde, mascara] : mascarasDasTelas()) {
        const auto achada = mascaras.find(QString::fromUtf8(onde));
        EXPECT_EQ(achada == mascaras.end() ? QStringLiteral("(no mask)") : completa(achada->second),
                  completa(QString::fromUtf8(mascara)))
            << onde;
    }
    // Every exception still names a problem that exists.
    for (const auto &[inicio, motivo] : excecoes()) {
        bool usada = false;
        for (const QString &a : std::as_const(aceitas))
            usada = usada || a.startsWith(inicio);
        EXPECT_TRUE(usada) << "the exception \"" << inicio.toStdString() << "\" (" << motivo.toStdString()
                           << ") no longer matches anything: remove it";
    }
}

} // namespace
