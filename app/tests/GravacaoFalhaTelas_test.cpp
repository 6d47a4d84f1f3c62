// Every screen whose save writes money, stock, documents or registers, on
// the demo data as a user meets it: opened from the menu, typed up to its
// save, and the save made to fail at each statement of its transaction in
// turn, the commit included. After each failure the user reads the failure,
// the screen holds what was typed (fields, lines, marks, each dataset's
// rows and state, what is enabled) and the database holds what it held; the
// save after the last failure, pressed as the user presses it, writes
// exactly what a first save writes on a copy of the demo where nothing
// failed (the sequences put back after each failure, so that the keys are
// the same: a new register keeps the key its failed attempt drew for the
// next one, which then writes it).

#include "app/tests/DigitacaoDemo.h"
#include "app/tests/ProgramaDemo.h"
#include "core/GanchosVisitas.h"
#include "core/ListaForms.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/tests/ApoioBusca.h"
#include "core/tests/ApoioFalhaInjetada.h"
#include "counter/cash_desk/CaixaBalcao.h"
#include "counter/cash_desk/EfetivacaoCaixaBalcao.h"
#include "counter/cash_desk/TFormCaixaBalcao.h"
#include "finance/cash/TFormAcertoCX.h"
#include "finance/receivables/TFormBaiRC.h"
#include "invoicing/issue/ItensOutrasNFs.h"
#include "invoicing/issue/TFormOutrasNFEs.h"
#include "invoicing/maintenance/TFormManNFSai.h"
#include "invoicing/records/TDMOpnf.h"
#include "invoicing/records/TFormOpNF.h"
#include "invoicing/tests/ApoioOperacoes.h"
#include "logistics/loading/ArvoreCarregamento.h"
#include "logistics/loading/TDMCarregamento.h"
#include "logistics/loading/TFormCar.h"
#include "logistics/loading/TFormCarNf.h"
#include "logistics/loading/TFormCarPV.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "printing/TFormGerImpr.h"
#include "printing/TFormImpressoras.h"
#include "purchasing/entry/TFormNF.h"
#include "purchasing/import/TDMImportacao.h"
#include "purchasing/import/TFormNFImportacao.h"
#include "purchasing/orders/TDMPC.h"
#include "purchasing/orders/TFormPedCompra.h"
#include "registers/RotinasCadastros.h"
#include "registers/TFormAdmCarteira.h"
#include "registers/TFormAdmRCA.h"
#include "registers/TFormCli.h"
#include "registers/TFormEmp.h"
#include "registers/TFormForn.h"
#include "registers/TFormFun.h"
#include "registers/TDMRCAMv.h"
#include "registers/TDMUF.h"
#include "registers/TFormRCAMv.h"
#include "registers/TFormProServ.h"
#include "registers/TFormRCA.h"
#include "registers/TFormUF.h"
#include "sales/baskets/TFormPVCB.h"
#include "sales/counter_order/TFormPVBalcao.h"
#include "sales/counter_order/TFormPVBalcaoBuscaPro.h"
#include "sales/counter_order/TFormPVBalcaoBuscaProInsert.h"
#include "sales/orders/pv/TFormPV.h"
#include "sales/orders/varejo/TFormPVvarejo.h"
#include "sales/pricing/TDMDescQtde.h"
#include "sales/pricing/TFormDescQtde.h"
#include "sales/pricing/TDMPromocao.h"
#include "sales/pricing/TFormBrinde.h"
#include "sales/pricing/TFormLP.h"
#include "sales/pricing/TFormPromocao.h"
#include "sales/telesales/CadastroApoio.h"
#include "sales/telesales/TFrmApoio.h"
#include "stock/TFrmCtrlLote.h"
#include "tests/support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using kv::test::TestDatabase;

// ------------------------------------------------------------ the demo

// The demo loaded once into a database of its own: each run is a copy.
std::unique_ptr<TestDatabase> &modelo()
{
    static std::unique_ptr<TestDatabase> m;
    return m;
}

// The model is dropped when the tests end, while the program that made it
// still runs (not among the statics after it).
struct ApagaModelo : ::testing::Environment {
    void TearDown() override { modelo().reset(); }
};
[[maybe_unused]] ::testing::Environment *const apagaModelo = ::testing::AddGlobalTestEnvironment(new ApagaModelo);

const QString &modeloDemo()
{
    static QString nome;
    if (!modelo()) {
        modelo() = std::make_unique<TestDatabase>(TestDatabase::Empty);
        kv::test::ProgramaDemo::Carrega(*modelo());
        nome = modelo()->name();
    }
    return nome;
}

std::unique_ptr<TestDatabase> copiaDoDemo()
{
    const QString modelo = modeloDemo();
    const QByteArray antes = qgetenv("KV_TEMPLATE_DB");
    qputenv("KV_TEMPLATE_DB", modelo.toUtf8());
    auto copia = std::make_unique<TestDatabase>();
    qputenv("KV_TEMPLATE_DB", antes);
    return copia;
}

// ------------------------------------------------------------ what is stored

// Every table's rows as text, in order, without the columns that hold a
// moment (the clock moves between the two runs) or the transaction that
// last wrote the row (stock keeps which transaction last changed a row and
// what the row held when that transaction began); or the tables named.
std::map<QString, QString> guardado(const TestDatabase &banco, const QStringList &somente = {})
{
    // Each table with its columns of a moment: "schema.table:'col','col'".
    const QStringList tabelas
        = banco
              .scalar(QStringLiteral("select string_agg(format('%I.%I', n.nspname, c.relname) || ':' "
                                     "|| coalesce((select "
                                     "string_agg(quote_literal(a.attname), ',') from pg_attribute a "
                                     "where a.attrelid = c.oid and a.attnum "
                                     "> 0 and not a.attisdropped and (a.atttypid in "
                                     "('timestamp'::regtype, 'timestamptz'::regtype, "
                                     "'time'::regtype, 'xid8'::regtype) or (c.relname = 'est' and a.attname in "
                                     "('estxactseq', 'estqtdeini', 'estqtdependini', 'estlivreini')))), ''), ' ') "
                                     "from pg_class c join pg_namespace "
                                     "n on n.oid = c.relnamespace where "
                                     "c.relkind in ('r', 'p') and n.nspname not in ('pg_catalog', "
                                     "'information_schema', 'pg_toast')"))
              .split(u' ', Qt::SkipEmptyParts);
    std::map<QString, QString> r;
    for (const QString &t : tabelas) {
        const QString nome = t.section(u':', 0, 0), momentos = t.section(u':', 1);
        if (!somente.isEmpty() && !somente.contains(nome))
            continue;
        r[nome] = banco.scalar(QStringLiteral("select coalesce(string_agg(x, E'\\n' order by x), '') from "
                                              "(select (to_jsonb(t) - array[%1]::text[])::text x from %2 t) s")
                                   .arg(momentos.isEmpty() ? QStringLiteral("''") : momentos, nome));
    }
    return r;
}

// The tables whose rows differ, with both texts.
QString diferencas(const std::map<QString, QString> &a, const std::map<QString, QString> &b)
{
    QString r;
    for (const auto &[t, texto] : a) {
        const auto outro = b.find(t);
        const QString segundo = outro == b.end() ? QStringLiteral("(missing)") : outro->second;
        if (segundo != texto)
            r += QStringLiteral("--- %1\n%2\n+++\n%3\n").arg(t, texto, segundo);
    }
    return r;
}

// Each sequence's position, to put back after a failed attempt.
QString posicoes(const TestDatabase &banco)
{
    return banco.scalar(QStringLiteral("select coalesce(string_agg(format('select setval(%L, %s, "
                                       "%L);', format('%I.%I', schemaname, "
                                       "sequencename), coalesce(last_value, start_value), "
                                       "last_value is not null), ' '), '') from pg_sequences"));
}

// ------------------------------------------------------------ what the screen
// holds

QString valorControle(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text() + (e->isReadOnly() ? QStringLiteral(" [ro]") : QString());
    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        return m->toPlainText() + (m->isReadOnly() ? QStringLiteral(" [ro]") : QString());
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->isCheckable() ? QString::number(b->isChecked()) : QString();
    if (auto *d = qobject_cast<QDateTimeEdit *>(w))
        return d->dateTime().toString(Qt::ISODate);
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *g = qobject_cast<QTableWidget *>(w)) {
        QStringList linhas;
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList celulas;
            for (int c = 0; c < g->columnCount(); ++c) {
                const QTableWidgetItem *i = g->item(r, c);
                celulas << (i ? i->text()
                                    + ((i->flags() & Qt::ItemIsUserCheckable)
                                           ? QStringLiteral("[%1]").arg(int(i->checkState()))
                                           : QString())
                              : QString());
            }
            linhas << celulas.join(u'|');
        }
        return linhas.join(u';');
    }
    if (auto *t = qobject_cast<QTreeWidget *>(w)) {
        QStringList itens;
        // A mark is the item's check, or what a screen keeps in its data.
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            itens << (*it)->text(0)
                         + QStringLiteral("[%1|%2]")
                               .arg(int((*it)->checkState(0)))
                               .arg((*it)->data(0, Qt::UserRole + 1).toString());
        return itens.join(u';');
    }
    return QString();
}

// The screen as the comparison reads it: each dataset's state, current
// record, pending updates and rows; each control of the window with its
// value and whether it is enabled. Controls named in `ignorados` are left
// out (a clock, a progress text).
QStringList quadro(QWidget *janela, const std::vector<TDataSet *> &datasets, const QStringList &ignorados,
                   const QStringList &sorteados)
{
    QStringList q;
    for (TDataSet *ds : datasets) {
        ds->UpdateRecord();
        const bool inserindo = ds->State() == dsInsert;
        q << QStringLiteral("dataset %1 estado %2 linha %3 pendente %4")
                 .arg(q.size())
                 .arg(int(ds->State()))
                 .arg(ds->RecNo())
                 .arg(ds->UpdatesPending());
        for (int r = 1; r <= ds->RecordCount() + (inserindo ? 1 : 0); ++r) {
            QStringList v;
            for (TField *f : ds->Fields())
                if (f->FieldKind() == fkData)
                    v << f->FieldName() + u'='
                             + (sorteados.contains(f->FieldName()) ? QStringLiteral("(drawn)")
                                                                   : ds->ValueAt(r, f).toString());
            q << v.join(u'|');
        }
    }
    // The controls by name: the order Qt keeps its children in is not the
    // screen's (a page shown moves its widgets), and Qt's own parts
    // ("qt_...") are not the screen's controls.
    QStringList controles;
    for (QWidget *w : janela->findChildren<QWidget *>()) {
        if (w->window() != janela || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))
            || ignorados.contains(w->objectName()))
            continue;
        controles << QStringLiteral("%1 %2 %3").arg(w->objectName()).arg(w->isEnabled()).arg(valorControle(w));
    }
    controles.sort();
    return q + controles;
}

// Answers every dialog the save shows: one of another kind by the row's own
// answer (which says whether it took it), else "Sim" to a question and "OK"
// to a message.
void respondeTudo(kv::ModalScript &roteiro, const std::function<bool(QDialog &)> &responde)
{
    for (int i = 0; i < 30; ++i)
        roteiro.call([responde](QDialog &d) {
            if (responde && responde(d))
                return;
            for (const char *rotulo : {"&Sim", "Sim", "&OK", "OK", "&Ok", "Ok"})
                for (QAbstractButton *b : d.findChildren<QAbstractButton *>())
                    if (b->isVisible() && b->isEnabled() && b->text() == QLatin1String(rotulo)) {
                        b->click();
                        return;
                    }
            throw kv::ModalScriptError(kv::ModalAnswer::describe(d));
        });
}

// The lines of the screen as typed that the screen no longer shows ("-")
// and those it shows instead ("+"); empty when both are the same.
QString mudancas(const QStringList &digitada, const QStringList &agora)
{
    QString r;
    for (qsizetype i = 0; i < std::max(digitada.size(), agora.size()); ++i) {
        const QString a = i < digitada.size() ? digitada[i] : QStringLiteral("(none)");
        const QString b = i < agora.size() ? agora[i] : QStringLiteral("(none)");
        if (a != b)
            r += QStringLiteral("- %1\n+ %2\n").arg(a, b);
    }
    return r;
}

QString textos(const kv::ModalScript &roteiro, size_t desde = 0)
{
    QStringList r;
    for (size_t i = desde; i < roteiro.shown().size(); ++i)
        r << roteiro.shown()[i].text;
    return r.join(QStringLiteral("\n---\n"));
}

// ------------------------------------------------------------ the table

// A screen typed up to its save.
struct Digitada {
    QPointer<QWidget> janela;
    std::vector<TDataSet *> datasets;
    // The save as the user makes it: the button pressed.
    std::function<void()> grava;
    QStringList ignorados;
    // The answer to a dialog that is not a question or a message; true
    // when it took the dialog.
    std::function<bool(QDialog &)> responde;
    // Key fields a failed save of a new record gives back with the key its
    // post drew, kept for the next attempt (the registers): their value is
    // not compared, the rows written are.
    QStringList sorteados;
};

struct Tela {
    const char *nome;
    const char *login;
    // Opens the screen from the menu and types; a failure fails the test.
    std::function<Digitada(kv::test::ProgramaDemo &)> digita;
};

// One signed-in run on a fresh copy of the demo.
struct Execucao {
    std::unique_ptr<TestDatabase> banco = copiaDoDemo();
    std::unique_ptr<kv::test::ProgramaDemo> programa;
    explicit Execucao(const Tela &t)
    {
        // Files a save writes (prints, maps) are not opened.
        kv::AbreEnderecoHook = [](const QUrl &) {};
        programa = std::make_unique<kv::test::ProgramaDemo>(QString::fromLatin1(t.login), QString::fromLatin1(t.login),
                                                            *banco);
    }
    ~Execucao()
    {
        for (const QPointer<QWidget> &j : kv::test::JanelasAbertas())
            if (j && j != programa->principal())
                kv::test::FechaJanela(j);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LiberaListaForms();
        programa.reset();
        kv::AbreEnderecoHook = {};
    }
};

std::vector<Tela> telas();

class FalhaGravacaoTelas : public ::testing::TestWithParam<Tela>
{};

TEST_P(FalhaGravacaoTelas, AFailedSaveLeavesTheScreenAsTypedAndTheNextSaveWritesWhatAFirstSaveWrites)
{
    const Tela &t = GetParam();

    // What a first save writes, where nothing fails.
    std::map<QString, QString> antesDaPrimeira, primeira;
    {
        Execucao e(t);
        ASSERT_FALSE(HasFatalFailure());
        Digitada d = t.digita(*e.programa);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(d.janela);
        antesDaPrimeira = guardado(*e.banco);
        kv::ModalScript roteiro;
        respondeTudo(roteiro, d.responde);
        d.grava();
        ASSERT_FALSE(HasFatalFailure());
        primeira = guardado(*e.banco);
        ASSERT_NE(diferencas(antesDaPrimeira, primeira), QString()) << "the save wrote nothing:\n"
                                                                    << textos(roteiro).toStdString();
    }
    // The tables the save writes: a failed attempt must leave each as it was.
    QStringList escritas;
    for (const auto &[tabela, texto] : primeira)
        if (antesDaPrimeira[tabela] != texto)
            escritas << tabela;

    Execucao e(t);
    ASSERT_FALSE(HasFatalFailure());
    Digitada d = t.digita(*e.programa);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(d.janela);
    const auto antes = guardado(*e.banco);
    const QString sequencias = posicoes(*e.banco);
    const QStringList digitada = quadro(d.janela, d.datasets, d.ignorados, d.sorteados);
    QString vistos;
    const int falhas = kv::test::FalhaEmCadaComando(
        *vuzov,
        [&] {
            kv::ModalScript roteiro;
            respondeTudo(roteiro, d.responde);
            d.grava();
            vistos = textos(roteiro);
        },
        [&](int comando) {
            SCOPED_TRACE(QStringLiteral("%1, failure at statement %2")
                             .arg(QString::fromLatin1(t.nome))
                             .arg(comando)
                             .toStdString());
            EXPECT_TRUE(
                vistos.contains(QStringLiteral("falha injetada no comando %1 (").arg(comando), Qt::CaseInsensitive))
                << vistos.toStdString();
            EXPECT_EQ(mudancas(digitada, quadro(d.janela, d.datasets, d.ignorados, d.sorteados)), QString())
                << vistos.toStdString();
            std::map<QString, QString> parte;
            for (const QString &tabela : escritas)
                parte[tabela] = antes.at(tabela);
            EXPECT_EQ(diferencas(parte, guardado(*e.banco, escritas)), QString()) << vistos.toStdString();
            e.banco->exec(sequencias);
        });
    EXPECT_GT(falhas, 0) << "the save ran no transaction";
    // Every table either save wrote holds the same rows after both (what
    // else differs between the two copies, a session's own rows, is not the
    // save's).
    const auto depois = guardado(*e.banco);
    QStringList tabelas = escritas;
    for (const auto &[tabela, texto] : depois)
        if (antes.at(tabela) != texto && !tabelas.contains(tabela))
            tabelas << tabela;
    std::map<QString, QString> esperado, obtido;
    for (const QString &tabela : tabelas) {
        esperado[tabela] = primeira.at(tabela);
        obtido[tabela] = depois.at(tabela);
    }
    EXPECT_EQ(diferencas(esperado, obtido), QString()) << vistos.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Telas, FalhaGravacaoTelas, ::testing::ValuesIn(telas()),
                         [](const ::testing::TestParamInfo<Tela> &i) { return std::string(i.param.nome); });

// The partner and general registers, and the other outgoing invoice, closed
// while a new record is typed, "Sim" answered to "Deseja salvar alterações
// antes de sair?", and the save failing at its first statement: the screen
// stays open as typed, nothing is written, and the record is not lost with
// the window.
std::vector<Tela> registros()
{
    std::vector<Tela> r;
    for (const Tela &t : telas())
        for (const char *nome :
             {"Cliente", "Fornecedor", "Estado", "MovimentoRca", "Empresa", "Representante", "Funcionario",
              "OutraSaida"})
            if (qstrcmp(t.nome, nome) == 0)
                r.push_back(t);
    return r;
}

class FechamentoRegistros : public ::testing::TestWithParam<Tela>
{};

TEST_P(FechamentoRegistros, ClosingWithYesWhenTheSaveFailsKeepsTheScreenOpenAsTyped)
{
    const Tela &t = GetParam();
    Execucao e(t);
    ASSERT_FALSE(HasFatalFailure());
    Digitada d = t.digita(*e.programa);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(d.janela);
    auto *form = qobject_cast<TForm *>(d.janela.data());
    ASSERT_NE(form, nullptr);
    const auto antes = guardado(*e.banco);
    const QStringList digitada = quadro(d.janela, d.datasets, d.ignorados, d.sorteados);
    QString vistos;
    {
        kv::test::FalhaInjetada falha(*vuzov, 1);
        kv::ModalScript roteiro;
        respondeTudo(roteiro, d.responde);
        kv::guarded(form, [form] { form->Close(); });
        vistos = textos(roteiro);
        EXPECT_TRUE(falha.Falhou()) << vistos.toStdString();
    }
    EXPECT_TRUE(vistos.contains(QStringLiteral("Deseja salvar alterações antes de sair?"))) << vistos.toStdString();
    EXPECT_TRUE(vistos.contains(QStringLiteral("falha injetada no comando 1 ("), Qt::CaseInsensitive))
        << vistos.toStdString();
    ASSERT_TRUE(d.janela);
    EXPECT_TRUE(d.janela->isVisible());
    EXPECT_EQ(mudancas(digitada, quadro(d.janela, d.datasets, d.ignorados, d.sorteados)), QString())
        << vistos.toStdString();
    EXPECT_EQ(diferencas(antes, guardado(*e.banco)), QString());
}

INSTANTIATE_TEST_SUITE_P(Telas, FechamentoRegistros, ::testing::ValuesIn(registros()),
                         [](const ::testing::TestParamInfo<Tela> &i) { return std::string(i.param.nome); });

// ------------------------------------------------------------ the screens

// A button pressed as the user presses it: shown and enabled.
void aperta(QAbstractButton *botao)
{
    ASSERT_TRUE(botao->isVisible() && botao->isEnabled()) << botao->objectName().toStdString();
    kv::test::showActive(botao->window());
    botao->click();
    QCoreApplication::processEvents();
}

// ------------------------------------------------------------ typing

// The pages that hold the control shown, as the user clicks their tabs.
void mostraPagina(QWidget *controle)
{
    for (QWidget *w = controle; w; w = w->parentWidget())
        if (auto *abas = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
            abas && abas->indexOf(w) >= 0)
            abas->setCurrentWidget(w);
    QCoreApplication::processEvents();
}

// The edit of the screen tied to the field, its page shown; null (and a
// failure) when the screen has none.
TDBEdit *caixaDoCampo(QWidget *tela, TField *campo)
{
    for (QLineEdit *e : tela->findChildren<QLineEdit *>()) {
        auto *caixa = dynamic_cast<TDBEdit *>(e);
        if (!caixa || caixa->Field() != campo)
            continue;
        mostraPagina(caixa);
        return caixa;
    }
    ADD_FAILURE() << "no edit of " << campo->FieldName().toStdString();
    return nullptr;
}

// Types each value into the edit of its field, as the user does: the edit
// focused, what it showed selected, the keys, and Tab to leave it.
void digitaCampos(QWidget *tela, TDataSet &ds, std::initializer_list<std::pair<const char *, QString>> campos)
{
    for (const auto &[nome, texto] : campos) {
        TDBEdit *caixa = caixaDoCampo(tela, ds.FieldByName(QString::fromLatin1(nome)));
        if (!caixa)
            return;
        kv::test::Digita(caixa, texto);
        kv::test::key(Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
}

// A register opened from the menu with every dialog answered, "Novo"
// pressed: where each new register's row starts.
template <typename T>
T *novoRegistro(const char *rotina, kv::ModalScript &roteiro)
{
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<T>(rotina, roteiro);
    if (f)
        aperta(f->tbNovo);
    return f;
}

// The register typed: nothing was said while typing; "Gravar" saves it;
// the keys its post draws are kept for the next attempt.
template <typename T>
Digitada registroDigitado(T *f, const kv::ModalScript &roteiro, std::vector<TDataSet *> datasets,
                          QStringList sorteados)
{
    EXPECT_EQ(roteiro.shown().size(), 0u) << kv::test::mensagens(roteiro).toStdString();
    Digitada d{f, std::move(datasets), [f] { aperta(f->tbGravar); }};
    d.sorteados = std::move(sorteados);
    return d;
}

// The goods entry: the coffee roaster's invoice of a hundred packs in three
// instalments, keyed as the demo user keys it.
Digitada entradaMercadoria(kv::test::ProgramaDemo &programa)
{
    kv::ModalScript roteiro;
    auto *f = kv::test::EntradaDoTorrefadorDigitada(roteiro, programa.banco());
    if (!f)
        return {};
    EXPECT_EQ(roteiro.shown().size(), 0u) << kv::test::mensagens(roteiro).toStdString();
    // The totals are drawn from the lines and instalments, which the typing
    // above fills without the events that draw them; the datasets they come
    // from are compared.
    return {f,
            {&f->QueryNF, &f->QueryNFI, &f->QueryNFOD, &f->QueryNFE, &f->QueryCPRPG},
            [f] { aperta(f->tbGravar); },
            {QStringLiteral("LabelTotal0"), QStringLiteral("LabelTotal1"), QStringLiteral("LabelTotal9"),
             QStringLiteral("LabelTotalParcelas")}};
}

// The order entry: the demo customer's order of two bales of rice, its line
// written by Enter; "Gravar" saves the order.
Digitada pedidoVenda(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    auto *f = kv::test::PedidoDeArrozDigitado(roteiro);
    if (!f)
        return {};
    EXPECT_EQ(f->QueryPVI.RecordCount(), 1) << kv::test::mensagens(roteiro).toStdString();
    return {f, {&f->QueryPV, &f->QueryPVI}, [f] { aperta(f->tbGravar); }};
}

// The retail order: the consumer who pays in cash, three packs of rice.
Digitada pedidoVarejo(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    auto *f = kv::test::abreRotina<TFormPVvarejo>("formpvvarejo", roteiro);
    if (!f)
        return {};
    f->tbNovoClick(nullptr);
    f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->SetAsInteger(787);
    f->CarregaCliente();
    f->PageControl1->SetActivePage(f->TabItens);
    QCoreApplication::processEvents();
    roteiro.answer(apoiobusca::escolhe(QStringLiteral("Descrição"), QStringLiteral("ARROZ TIO JOAO PACOTE 5KG")));
    LembrarCodigo = true;
    f->EditCodProEnter(nullptr);
    f->EditCodPro->SetText(QStringLiteral("191"));
    f->EditCodProExit(f->EditCodPro);
    kv::test::Digita(f->EditQtde, QStringLiteral("3"));
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(f->QueryPVI.RecordCount(), 1) << kv::test::mensagens(roteiro).toStdString();
    return {f, {&f->QueryPV, &f->QueryPVI}, [f] { aperta(f->tbGravar); }};
}

// The write-off of receivables: the demo's late receivable marked on the
// list of open documents, written off into the demo register.
Digitada baixaReceber(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    auto *b = kv::test::abreRotina<TFormBaiRC>("formbairec", roteiro);
    if (!b)
        return {};
    b->EditCx->SetText(QStringLiteral("1"));
    b->CheckQData->SetChecked(true);
    b->SelecionarAbertos();
    EXPECT_TRUE(b->QueryDoc.Locate(QStringLiteral("doccod"), 10801)) << kv::test::mensagens(roteiro).toStdString();
    b->MarcarLinha();
    return {b, {&b->QueryDoc}, [b] { aperta(b->ToolButton1); }};
}

// The quantity-discount policy: a new policy for the rice's bale with two
// ranges.
Digitada descontoQuantidade(kv::test::ProgramaDemo &programa)
{
    kv::ModalScript roteiro;
    auto *f = kv::test::abreRotina<TFormDescQtde>("formdescqtde", roteiro);
    if (!f)
        return {};
    f->tbNovo->Click();
    TDataSet &q = f->DM()->QDescQtde;
    q.FieldByName(QStringLiteral("dqdescricao"))->SetAsString(QStringLiteral("ARROZ EM FARDOS"));
    q.FieldByName(QStringLiteral("dqprocod"))->SetAsInteger(191);
    q.FieldByName(QStringLiteral("dquvecod"))
        ->SetAsInteger(programa.banco()
                           .scalar("select uvecod from uve where uveprocod = 191 "
                                   "and uvedes = 'FARDO 6X5KG'")
                           .toInt());
    f->DTFim->SetDate(QDate::currentDate().addDays(30));
    // Each range typed field by field, Enter in the value adding it.
    for (const auto &[de, ate, taxa] : {std::tuple{"10", "19", "2"}, std::tuple{"20", "99", "3,5"}}) {
        kv::test::Digita(f->EditDe, QString::fromLatin1(de));
        kv::test::Digita(f->EditAte, QString::fromLatin1(ate));
        kv::test::Digita(f->EditTaxa, QString::fromLatin1(taxa));
        kv::test::Digita(f->EditValor, QString());
        kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }
    EXPECT_EQ(f->DM()->QIDescQtde.RecordCount(), 2) << kv::test::mensagens(roteiro).toStdString();
    return {f, {&f->DM()->QDescQtde, &f->DM()->QIDescQtde}, [f] { aperta(f->tbGravar); }};
}

// The customer register: a new customer with every field a new one needs.
Digitada cliente(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    auto *f = kv::test::abreRotina<TFormCli>("formcli", roteiro);
    if (!f)
        return {};
    f->tbNovo->Click();
    const auto par = [f](const char *c) { return f->QueryPar.FieldByName(QString::fromLatin1(c)); };
    const auto cli = [f](const char *c) { return f->QueryCli.FieldByName(QString::fromLatin1(c)); };
    const std::pair<const char *, QVariant> parceiro[] = {{"parcnpjcpf", "98765432000198"},
                                                          {"parierg", "ISENTO"},
                                                          {"pardes", "MERCADO NOVO LTDA"},
                                                          {"parfan", "MERCADO NOVO"},
                                                          {"parrua", "RUA DAS FLORES"},
                                                          {"parbai", "CENTRO"},
                                                          {"parmuncod", 1},
                                                          {"parcep", "01001000"},
                                                          {"pardddfone", "11"},
                                                          {"parfone", "33334444"},
                                                          {"parpaiscod", 1058},
                                                          {"parcontricms", "I"}};
    for (const auto &[c, v] : parceiro)
        par(c)->SetValue(v);
    for (const char *c : {"cliruaent", "cliruacob"})
        cli(c)->SetAsString(QStringLiteral("RUA DAS FLORES"));
    for (const char *c : {"clibaient", "clibaicob"})
        cli(c)->SetAsString(QStringLiteral("CENTRO"));
    for (const char *c : {"climuncodent", "climuncodcob"})
        cli(c)->SetAsInteger(1);
    cli("clicontcob")->SetAsString(QStringLiteral("JOSE"));
    cli("cli_ie_ent")->SetAsString(QStringLiteral("ISENTO"));
    cli("cliracod")->SetAsInteger(1);
    cli("cliloccod")->SetAsInteger(1);
    EXPECT_EQ(roteiro.shown().size(), 0u) << kv::test::mensagens(roteiro).toStdString();
    Digitada d{f, {&f->QueryPar, &f->QueryCli}, [f] { aperta(f->tbGravar); }};
    d.sorteados = QStringList{QStringLiteral("parcod")};
    return d;
}

// The loading: a new loading of the demo's free order, its node marked
// with the space bar.
Digitada carregamento(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormCar>("formcar", roteiro);
    if (!f)
        return {};
    f->NovoCarregamento({});
    const int no = f->Arvore().NoDoPedido(100000000, 191);
    EXPECT_GE(no, 0) << kv::test::mensagens(roteiro).toStdString();
    if (no < 0)
        return {};
    f->TreeView1->setFocus();
    f->TreeView1->setCurrentItem(f->ItemDoNo(no));
    kv::test::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), f->TreeView1);
    return {f, {&f->QueryCar, &f->QueryPV}, [f] { aperta(f->tbGravar); }};
}

// The counter order: stored at once by "Novo" for the counter's consumer,
// three packs of rice taken from the product search and its insert dialog;
// "Gravar" approves it, loads it and maps it (the map goes to a file).
Digitada pedidoBalcao(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    auto *f = kv::test::abreRotina<TFormPVBalcao>("formpvbalcao", roteiro);
    if (!f)
        return {};
    f->tbNovo->Click();
    f->PageControl1->SetActivePage(f->Paginas[1]);
    QCoreApplication::processEvents();
    roteiro.with<TFormPVBalcaoBuscaPro>([](TFormPVBalcaoBuscaPro &d) {
        TDataSet *lista = d.DBGridB->DataSource()->DataSet();
        for (int i = 0; i < 10 && lista->FieldByName(QStringLiteral("uvedes"))->AsString() != "PACOTE 5KG"; ++i)
            lista->Next();
        QChar enter(13);
        d.DBGridBKeyPress(d.DBGridB, enter);
        QChar esc(27);
        d.DBGridBKeyPress(d.DBGridB, esc);
    });
    roteiro.with<TFormPVBalcaoBuscaProInsert>([](TFormPVBalcaoBuscaProInsert &i) {
        i.EditQtde->SetText(QStringLiteral("3"));
        i.Button1Click(i.Button1);
    });
    f->EditProCod->SetText(QStringLiteral("191"));
    f->bbPro->Click();
    EXPECT_EQ(f->QueryPVI.RecordCount(), 1) << kv::test::mensagens(roteiro).toStdString();
    Digitada d{f, {&f->QueryPV, &f->QueryPVI}, [f] { aperta(f->tbGravar); }};
    // The map of the approved sale goes to the print manager, written to a
    // file.
    d.responde = [](QDialog &dialogo) {
        if (auto *g = dynamic_cast<TFormGerImpr *>(&dialogo)) {
            g->bbImpr->click();
            kv::test::key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), g->DBGrid1);
            return true;
        }
        if (auto *i = dynamic_cast<TFormImpressoras *>(&dialogo)) {
            i->CheckBox1->setChecked(true);
            i->Button2->click();
            return true;
        }
        return false;
    };
    return d;
}

// The counter cash desk: the demo's counter order invoiced by a double
// click, its instalment marked with the space bar and its cash document
// inserted; "Gravar" settles it.
Digitada caixaBalcao(kv::test::ProgramaDemo &programa)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *c = kv::test::abreRotina<TFormCaixaBalcao>("formcaixabalcao", roteiro);
    if (!c)
        return {};
    const int pedido = programa.banco().scalar("select pvcod from pv where pvcarcod = 9702").toInt();
    EXPECT_TRUE(c->Caixa->QueryPV.Locate(QStringLiteral("pvcod"), pedido))
        << kv::test::mensagens(roteiro).toStdString();
    c->DBGridBDblClick(c->DBGridB);
    EXPECT_EQ(c->PageControl1->ActivePage(), c->TabDesdobramento) << kv::test::mensagens(roteiro).toStdString();
    kv::test::showActive(c);
    c->DBGridCPRPG->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    kv::test::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    kv::test::key(Qt::Key_Insert);
    EXPECT_EQ(c->Efetivacao->QueryDoc.RecordCount(), 1) << kv::test::mensagens(roteiro).toStdString();
    return {c, {&c->Efetivacao->QueryCPRPG, &c->Efetivacao->QueryDoc}, [c] { aperta(c->tbGravar); }};
}

// The import invoice: the olive oil bought abroad, two boxes declared at
// Santos, paid in two instalments, with an observation.
Digitada importacao(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormNFImportacao>("formnfimport", roteiro);
    if (!f)
        return {};
    const auto campo = [f](const char *nome) { return f->DM()->QNF.FieldByName(QString::fromLatin1(nome)); };
    f->tbNovo->Click();
    campo("nfopnfcod")->SetAsInteger(1361);
    f->AplicarOperacao();
    f->DBEdit1->setFocus();
    f->DBEdit1->DoEnter();
    f->DBEdit1->selectAll();
    kv::test::type(QStringLiteral("13601"));
    f->DBEdit1->DoExit();
    const QDate hoje = QDate::currentDate();
    const QDateTime emissao = QDateTime::currentDateTime().addSecs(-3600);
    const std::pair<const char *, QVariant> valores[] = {{"nfnum", 13601},
                                                         {"nfserie", "1"},
                                                         {"nfdtemi", emissao},
                                                         {"nfdtsai", emissao},
                                                         {"nfvol", 2},
                                                         {"nfespecievolume", "CAIXA"},
                                                         {"nfnumeracaovolume", "1-2"},
                                                         {"nfvlpro", 1000},
                                                         {"nfbcicms", 1000},
                                                         {"nfvlicms", 180}};
    for (const auto &[c, v] : valores)
        campo(c)->SetValue(v);
    f->DBEdit5Exit(f->DBEdit5);
    f->bbPro->SetCaption(QStringLiteral("Pro."));
    f->Edit10->SetText(QStringLiteral("13602"));
    f->Edit10Exit(f->Edit10);
    const QString dia = hoje.addDays(-5).toString(QStringLiteral("dd/MM/yyyy"));
    const std::pair<const char *, QString> painel[] = {
        {"EditQtde", "2"},         {"EditValor", "1000,00"},  {"EditCFOP", "3102"},     {"EditCST", "100"},
        {"EditAliqICMS", "18,00"}, {"EditBCICMS", "1000,00"}, {"EditVLICMS", "180,00"}, {"EditDInum", "26/0000123-4"},
        {"EditDIdtReg", dia},      {"EditDIDtDesemb", dia},   {"EditDIAdicao", "1"},    {"EditDILocal", "SANTOS"}};
    for (const auto &[nome, texto] : painel)
        f->editItem(QString::fromLatin1(nome))->SetText(texto);
    f->cbDIUF->SetItemIndex(f->cbDIUF->Items().indexOf(QStringLiteral("SP")));
    f->AdicionarItem();
    for (int i = 1; i <= 2; ++i) {
        f->Edit1->SetText(QString::number(i));
        f->EditTCCod->SetText(QStringLiteral("1"));
        f->Edit2->SetText(QStringLiteral("500,00"));
        f->MkVenc->SetText(hoje.addDays(30 * i).toString(QStringLiteral("dd/MM/yyyy")));
        f->IncluirParcela();
    }
    f->Mnfobs->setFocus();
    QCoreApplication::processEvents();
    kv::test::type(QStringLiteral("CONTAINER 40"));
    EXPECT_EQ(f->DM()->QNFI.RecordCount(), 1) << kv::test::mensagens(roteiro).toStdString();
    return {f, {&f->DM()->QNF, &f->DM()->QNFI, &f->DM()->QNFOD, &f->DM()->QCPRPg}, [f] { aperta(f->tbGravar); }};
}

// The telesales attendance: the customer BOM PRECO in an active call, an
// order of the demo representative with two bales of rice; "Gravar" saves
// the attendance, its order and the next visit (answered here as the
// visit dialog would be).
Digitada televendas(kv::test::ProgramaDemo &programa)
{
    kv::AgendaProximaVisitaHook = [](const QDateTime &p, const QString &) {
        return kv::ProximaVisita{p, QStringLiteral("RETORNAR"), QChar(u'R'), true};
    };
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFrmApoio>("frmapoio", roteiro);
    if (!f)
        return {};
    f->tbNovoClick();
    f->Cadastro->AbreParceiro(515);
    const auto campo = [f](const char *nome) { return f->QueryPV.FieldByName(QString::fromLatin1(nome)); };
    campo("pvparcod")->SetAsInteger(434);
    campo("pvppcod")->SetAsInteger(2);
    campo("pvtccod")->SetAsInteger(2);
    f->ComboAtend->SetItemIndex(0);
    f->ComboStatus->SetItemIndex(1);
    f->ComboSit->SetItemIndex(IndiceComboCodigo(f->ComboSit, QStringLiteral("NC")));
    const int fardo = programa.banco()
                          .scalar("select uvecod from uve where uveprocod = 191 "
                                  "and uvedes = 'FARDO 6X5KG'")
                          .toInt();
    f->QueryPVI.Append();
    f->QueryPVI.FieldByName(QStringLiteral("pviprocod"))->SetAsInteger(191);
    f->QueryPVI.FieldByName(QStringLiteral("pviuvessegcod"))->SetAsInteger(fardo);
    f->QueryPVI.FieldByName(QStringLiteral("pviqtde"))->SetAsInteger(2);
    f->QueryPVI.FieldByName(QStringLiteral("pvivv"))->SetAsDecimal(kv::Decimal::fromString(u"179.40"));
    f->QueryPVI.FieldByName(QStringLiteral("pvivvate"))->SetAsDecimal(kv::Decimal::fromString(u"179.40"));
    f->QueryPVI.FieldByName(QStringLiteral("pviuvemult"))->SetAsInteger(6);
    f->QueryPVI.Post();
    f->RecalculaTotais();
    return {f, {&f->QueryPV, &f->QueryPVI}, [f] { aperta(f->tbGravar); }};
}

// The basket order: the supermarket's order of two economy baskets.
Digitada pedidoCesta(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormPVCB>("formpvcb", roteiro);
    if (!f)
        return {};
    f->tbNovo->Click();
    f->DBEdit4->SetText(QStringLiteral("515"));
    f->bbCli->OnClick(f->DBEdit4);
    f->EditProCod->SetText(QStringLiteral("2820"));
    f->ProdutoSaida();
    f->EditQtde->SetText(QStringLiteral("2"));
    f->AdicionaCesta();
    EXPECT_EQ(f->Pedido().cestas.size(), 1u) << kv::test::mensagens(roteiro).toStdString();
    return {f, {}, [f] { aperta(f->tbGravar); }};
}

// The cash settlement: the general register's summary loaded and settled
// into the bank account.
Digitada acertoCaixa(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormAcertoCX>("formacertocx", roteiro);
    if (!f)
        return {};
    f->EditCXOrig->SetText(QStringLiteral("1"));
    f->tbNovo->Click();
    f->EditCXDest->SetText(QStringLiteral("2"));
    EXPECT_FALSE(f->QueryCob.IsEmpty()) << kv::test::mensagens(roteiro).toStdString();
    return {f, {&f->QueryCob}, [f] { aperta(f->tbGravar); }};
}

// The loading by invoices: a new loading, the free invoices listed, the first
// marked by a double click, on the demo truck with its driver.
Digitada carregamentoNotas(kv::test::ProgramaDemo &programa)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormCarNf>("formcarnf", roteiro);
    if (!f)
        return {};
    f->tbNovo->Click();
    f->bbSelNF->Click();
    EXPECT_FALSE(f->QNotas.IsEmpty()) << kv::test::mensagens(roteiro).toStdString();
    f->QNotas.First();
    f->DBGridNotasDblClick(f->DBGridNotas);
    f->QueryCar.FieldByName(QStringLiteral("carveicod"))->SetAsInteger(9701);
    f->QueryCar.FieldByName(QStringLiteral("carmotparcod"))
        ->SetAsInteger(programa.banco().scalar("select min(motparcod) from mot").toInt());
    return {f, {&f->QueryCar, &f->QNotas}, [f] { aperta(f->tbGravar); }};
}

// The loading by orders: a new loading of the demo's free order, marked
// on the list, on the demo truck with its driver.
Digitada carregamentoPedidos(kv::test::ProgramaDemo &programa)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormCarPV>("formcarpv", roteiro);
    if (!f)
        return {};
    f->tbNovo->Click();
    EXPECT_TRUE(f->QPedidos.Locate(QStringLiteral("pvcod"), 100000000)) << kv::test::mensagens(roteiro).toStdString();
    f->AlternaPedido();
    f->DM()->QCar.FieldByName(QStringLiteral("carveicod"))->SetAsInteger(9701);
    f->DM()
        ->QCar.FieldByName(QStringLiteral("carmotparcod"))
        ->SetAsInteger(programa.banco().scalar("select min(motparcod) from mot").toInt());
    return {f, {&f->DM()->QCar, &f->QPedidos}, [f] { aperta(f->tbGravar); }};
}

// The operation register: a new sales operation with its layout and its
// observation.
Digitada operacaoNota(kv::test::ProgramaDemo &programa)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormOpNF>("formopnf", roteiro);
    if (!f)
        return {};
    f->tbNovo->Click();
    TDataSet &q = f->DM()->QOpnf;
    q.FieldByName(QStringLiteral("opnfcod"))->SetAsInteger(9901);
    q.FieldByName(QStringLiteral("opnfdes"))->SetAsString(QStringLiteral("VENDA PARA FEIRAS"));
    q.FieldByName(QStringLiteral("opnftopnfcod"))->SetAsString(QStringLiteral("VE"));
    q.FieldByName(QStringLiteral("opnf_conta_id"))
        ->SetAsInteger(programa.banco().scalar("select min(conta_id) from conta where conta_showtela_opnf = 'S'").toInt());
    // Numbered by the demo's layout of sales invoices.
    f->DM()->QEOL.FieldByName(QStringLiteral("eollaycod"))->SetAsInteger(41);
    f->memoObs->SetText(QStringLiteral("MERCADORIA EM EXPOSICAO"));
    EXPECT_EQ(roteiro.shown().size(), 0u) << kv::test::mensagens(roteiro).toStdString();
    return {f, {&f->DM()->QOpnf, &f->DM()->QEOL}, [f] { aperta(f->tbGravar); }};
}

// The promotion: a new promotion of the rice's pack at a lower price.
Digitada promocao(kv::test::ProgramaDemo &programa)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormPromocao>("formpromocao", roteiro);
    if (!f)
        return {};
    f->tbNovo->Click();
    TDataSet &q = f->DM()->QPro;
    q.FieldByName(QStringLiteral("promdes"))->SetAsString(QStringLiteral("ARROZ DA SEMANA"));
    q.FieldByName(QStringLiteral("promempparcod"))->SetAsInteger(191);
    f->EditProCod->SetText(QStringLiteral("191"));
    f->EditUveCod->SetText(
        programa.banco().scalar("select uvecod from uve where uveprocod = 191 and uvedes = 'PACOTE 5KG'"));
    f->CarregarDadosDoItem();
    f->EditValor->SetText(QStringLiteral("20,00"));
    f->EditValorKeyUp();
    f->AdicionarItem();
    EXPECT_EQ(f->DM()->QIPromocao.RecordCount(), 1) << kv::test::mensagens(roteiro).toStdString();
    Digitada d{f, {&f->DM()->QPro, &f->DM()->QIPromocao}, [f] { aperta(f->tbGravar); }};
    d.sorteados = QStringList{QStringLiteral("promcod"), QStringLiteral("promipromcod")};
    return d;
}

// The price book: a new book of São Paulo on the demo's book, ten per
// cent above it (its base's prices copied after the save).
Digitada livroPreco(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormLP>("formlp", roteiro);
    if (!f)
        return {};
    f->tbNovo->Click();
    const std::pair<const char *, QVariant> livro[] = {
        {"lpdes", "TABELA FEIRAS"}, {"lpuf", "SP"}, {"lplpcod", 1}, {"lplpperc", 10}};
    for (const auto &[c, v] : livro)
        f->QueryLP.FieldByName(QString::fromLatin1(c))->SetValue(v);
    EXPECT_EQ(roteiro.shown().size(), 0u) << kv::test::mensagens(roteiro).toStdString();
    Digitada d{f, {&f->QueryLP}, [f] { aperta(f->tbGravar); }};
    d.sorteados = QStringList{QStringLiteral("lpcod")};
    return d;
}

// The gift campaign: rice bought, soya oil given, its name typed.
Digitada campanhaBrinde(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormBrinde>("formbrinde", roteiro);
    if (!f)
        return {};
    f->tbNovo->Click();
    kv::test::Digita(f->DBEditDes, QStringLiteral("LEVE OLEO"));
    for (auto [entrada, lista, produto] : {std::tuple{&f->Devido, &f->QueryPromoi, 191},
                                           std::tuple{&f->Bonificado, &f->QueryPromob, 353}}) {
        kv::test::Digita(entrada->codigo, QString::number(produto));
        f->AdicionaProduto(*entrada, *lista);
    }
    EXPECT_EQ(f->QueryPromoi.RecordCount() + f->QueryPromob.RecordCount(), 2)
        << kv::test::mensagens(roteiro).toStdString();
    Digitada d{f, {&f->QueryPromo, &f->QueryPromoi, &f->QueryPromob}, [f] { aperta(f->tbGravar); }};
    d.sorteados = QStringList{QStringLiteral("promo_id"), QStringLiteral("promoi_promo_id"),
                              QStringLiteral("promob_promo_id")};
    return d;
}

// The service register: a new service with its price and its notes.
Digitada servico(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormProServ>("formproserv", roteiro);
    if (!f)
        return {};
    f->tbNovo->Click();
    f->QueryCadastro.FieldByName(QStringLiteral("proservdes"))->SetAsString(QStringLiteral("MONTAGEM DE GONDOLAS"));
    f->QueryCadastro.FieldByName(QStringLiteral("proservvl"))->SetAsFloat(150);
    kv::test::Digita(f->MemoObs, QStringLiteral("COM PARAFUSOS"));
    EXPECT_EQ(roteiro.shown().size(), 0u) << kv::test::mensagens(roteiro).toStdString();
    Digitada d{f, {&f->QueryCadastro}, [f] { aperta(f->tbGravar); }};
    d.sorteados = QStringList{QStringLiteral("proservcod")};
    return d;
}

// The supplier register: a new service supplier with its terms and its
// negotiation notes.
Digitada fornecedor(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    auto *f = novoRegistro<TFormForn>("formforn", roteiro);
    if (!f)
        return {};
    digitaCampos(f, f->QueryPar,
                 {{"pardes", QStringLiteral("MANUTENCAO PREDIAL LTDA")}, {"parfan", QStringLiteral("MANUTENCAO PREDIAL")},
                  {"parrua", QStringLiteral("RUA DAS FLORES")}, {"parbai", QStringLiteral("CENTRO")},
                  {"parmuncod", QStringLiteral("1")}, {"parcep", QStringLiteral("01001000")},
                  {"pardddfone", QStringLiteral("11")}, {"parfone", QStringLiteral("33334444")},
                  {"parpaiscod", QStringLiteral("1058")}});
    digitaCampos(f, f->QueryForn,
                 {{"forpze", QStringLiteral("10")}, {"forcpg", QStringLiteral("30")}, {"fortforcod", QStringLiteral("SE")}});
    kv::test::Digita(f->MemoForCn, QStringLiteral("PAGAMENTO NA ENTREGA"));
    return registroDigitado(f, roteiro, {&f->QueryPar, &f->QueryForn},
                            {QStringLiteral("parcod"), QStringLiteral("forparcod")});
}

// The other outgoing invoice: a remittance for display to the supermarket
// of two packs of rice, typed field by field; its number is drawn by the
// save.
Digitada outraSaida(kv::test::ProgramaDemo &programa)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormOutrasNFEs>("formoutrasnfes", roteiro);
    if (!f)
        return {};
    f->tbNovo->Click();
    kv::test::Digita(f->DBEditParCod, QStringLiteral("515"));
    kv::test::Digita(f->DBEditOpnfCod, QStringLiteral("7150"));
    f->DBEditNFVol->setFocus();
    QCoreApplication::processEvents();
    const QString pacote = programa.banco().scalar(
        "select uvecod from uve where uveprocod = 191 and uvedes = 'PACOTE 5KG'");
    f->Itens().Escolhe = [pacote](const QString &, QStringList &linha) {
        linha = QStringList{QString(), pacote};
        return true;
    };
    kv::test::Digita(f->Edit10, QStringLiteral("191"));
    f->EditValor->setFocus();
    QCoreApplication::processEvents();
    kv::test::Digita(f->EditQtde, QStringLiteral("2"));
    kv::test::Digita(f->EditInfAdc, QString());
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(f->QueryNFI.RecordCount(), 1) << kv::test::mensagens(roteiro).toStdString();
    Digitada d{f, {&f->QueryNF, &f->QueryNFI, &f->QueryNFE, &f->QueryNFILote}, [f] { aperta(f->tbGravar); }};
    // The invoice's code, drawn as the save starts, stays with it.
    d.sorteados = QStringList{QStringLiteral("nfcod")};
    return d;
}

// The state register: a state of the United States with the message its
// invoices carry, the row and the message saved together.
Digitada estado(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormUF>("formuf", roteiro);
    if (!f)
        return {};
    f->tbNovo->Click();
    const std::pair<const char *, QVariant> uf[] = {{"ufsigla", "FL"}, {"ufdes", "FLORIDA"}, {"ufpaiscod", 249}};
    for (const auto &[c, v] : uf)
        f->DMUF->QUF.FieldByName(QString::fromLatin1(c))->SetValue(v);
    kv::test::Digita(f->Mufmen, QStringLiteral("EXPORTACAO ISENTA"));
    EXPECT_EQ(roteiro.shown().size(), 0u) << kv::test::mensagens(roteiro).toStdString();
    return {f, {&f->DMUF->QUF}, [f] { aperta(f->tbGravar); }};
}

// The representative's movement: a debit to the demo representative with
// its history.
Digitada movimentoRca(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormRCAMv>("formrcamv", roteiro);
    if (!f)
        return {};
    f->tbNovo->Click();
    const std::pair<const char *, QVariant> movimento[] = {
        {"rcamvempparcod", 191}, {"rcamvrcaparcod", 434}, {"rcamvvalor", "150,00"}};
    for (const auto &[c, v] : movimento)
        f->DMRCAMv->Q.FieldByName(QString::fromLatin1(c))->SetValue(v);
    kv::test::Digita(f->MemoHistorico, QStringLiteral("ADIANTAMENTO DE VIAGEM"));
    EXPECT_EQ(roteiro.shown().size(), 0u) << kv::test::mensagens(roteiro).toStdString();
    Digitada d{f, {&f->DMRCAMv->Q}, [f] { aperta(f->tbGravar); }};
    d.sorteados = QStringList{QStringLiteral("rcamvcod")};
    return d;
}

// The company register: a new branch company, its partner row and its
// company row (its sequences and settings row made by the save).
Digitada empresa(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    auto *f = novoRegistro<TFormEmp>("formemp", roteiro);
    if (!f)
        return {};
    digitaCampos(f, f->QueryPar,
                 {{"parcnpjcpf", QStringLiteral("33554477000178")},
                  {"pardes", QStringLiteral("KELVORA FILIAL CAMPINAS LTDA")},
                  {"parfan", QStringLiteral("KELVORA CAMPINAS")}, {"parierg", QStringLiteral("ISENTO")},
                  {"parmuncod", QStringLiteral("1")}, {"parpaiscod", QStringLiteral("1058")}});
    digitaCampos(f, f->QueryEmp, {{"empregtribcod", QStringLiteral("1")}});
    return registroDigitado(f, roteiro, {&f->QueryPar, &f->QueryEmp},
                            {QStringLiteral("parcod"), QStringLiteral("empparcod")});
}

// The representative register: a new salesman under the demo supervisor,
// selling for the demo company.
Digitada representante(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    auto *f = novoRegistro<TFormRCA>("formrca", roteiro);
    if (!f)
        return {};
    digitaCampos(f, f->QueryPar,
                 {{"parcnpjcpf", QStringLiteral("31415926590")}, {"pardes", QStringLiteral("MARIA VENDAS")},
                  {"parfan", QStringLiteral("MARIA")}, {"parmuncod", QStringLiteral("1")},
                  {"parrg", QStringLiteral("123456")}});
    digitaCampos(f, f->QueryRCA,
                 {{"rcacrcod", QStringLiteral("1")}, {"rcasupparcod", QStringLiteral("272")},
                  {"rca_fv_empparcod", QStringLiteral("191")}});
    return registroDigitado(f, roteiro, {&f->QueryPar, &f->QueryRCA},
                            {QStringLiteral("parcod"), QStringLiteral("rcaparcod")});
}

// The employee register: a new clerk of the demo company in its sales
// section, on its general cash register and cost centre.
Digitada funcionario(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    auto *f = novoRegistro<TFormFun>("formfun", roteiro);
    if (!f)
        return {};
    digitaCampos(f, f->QueryPar,
                 {{"parcnpjcpf", QStringLiteral("24681357928")}, {"pardes", QStringLiteral("JOAO BALCONISTA")},
                  {"parmuncod", QStringLiteral("1")}, {"parrg", QStringLiteral("654321")}});
    digitaCampos(f, f->QueryFun,
                 {{"funfunccod", QStringLiteral("1")}, {"funsecedepecod", QStringLiteral("1")},
                  {"funsececod", QStringLiteral("1")}, {"funcxcod", QStringLiteral("1")},
                  {"funcentrocustocod", QStringLiteral("4")}});
    return registroDigitado(f, roteiro, {&f->QueryPar, &f->QueryFun},
                            {QStringLiteral("parcod"), QStringLiteral("funparcod")});
}

// The outgoing invoice maintenance: the demo's invoice to BOM PRECO found
// by its code, its volumes and its observation altered.
Digitada manutencaoNota(kv::test::ProgramaDemo &programa)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormManNFSai>("formmannfsai", roteiro);
    if (!f)
        return {};
    f->QueryNF.Close();
    f->QueryNF.Params[0].SetAsInteger(
        programa.banco().scalar("select nfcod from nf where nfnum = 30201 and nfempparcod = 191").toInt());
    f->QueryNF.Open();
    f->tbAlterar->Click();
    EXPECT_EQ(f->QueryNF.State(), dsEdit) << kv::test::mensagens(roteiro).toStdString();
    // The departure the demo invoice lacks, the same moment as its issue.
    f->QueryNF.FieldByName(QStringLiteral("nfdtsai"))->SetValue(f->QueryNF.FieldByName(QStringLiteral("nfdtemi"))->Value());
    f->QueryNF.FieldByName(QStringLiteral("nfvol"))->SetAsInteger(3);
    kv::test::Digita(f->Mnfobs, QStringLiteral("ENTREGAR PELA MANHA"));
    return {f, {&f->QueryNF, &f->QueryNFI, &f->QueryNFe, &f->QueryNFOD}, [f] { aperta(f->tbGravar); }};
}

// The batch control: the demo's invoice to BOM PRECO loaded, the batch of
// its rice line typed.
Digitada controleLote(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFrmCtrlLote>("frmctrllote", roteiro);
    if (!f)
        return {};
    f->CarregaNota(30201, QStringLiteral("1"), 515, 191);
    f->tbAlterar->Click();
    EXPECT_FALSE(f->QueryNFI.IsEmpty()) << kv::test::mensagens(roteiro).toStdString();
    f->QueryNFI.Edit();
    f->QueryNFI.FieldByName(QStringLiteral("nfi_lote"))->SetAsString(QStringLiteral("A01"));
    f->QueryNFI.Post();
    return {f, {&f->QueryNF, &f->QueryNFI}, [f] { aperta(f->tbGravar); }};
}

// The purchase order: the demo's open order of rice and beans opened and
// its observation altered.
Digitada pedidoCompra(kv::test::ProgramaDemo &programa)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormPedCompra>("formpedcompra", roteiro);
    if (!f)
        return {};
    TQuery &pc = f->DM()->QueryPC;
    kv::AbreComValores(pc, pc.SQL.Text(),
                       {programa.banco().scalar("select min(pccod) from pc where pcempparcod = 191 and pcsta = 'AA'")});
    f->tbAlterar->Click();
    EXPECT_EQ(pc.State(), dsEdit) << kv::test::mensagens(roteiro).toStdString();
    kv::test::Digita(f->MemoObs, QStringLiteral("ENTREGA NA DOCA 2"));
    return {f, {&pc, &f->DM()->QueryPCI, &f->DM()->QueryPCPg}, [f] { aperta(f->tbGravar); }};
}

// A bulk-change screen: the list selected, the row of `codigo` marked with
// the space bar on its grid, a value typed on the apply tab; "Aplicar"
// writes it into every marked row.
template <typename T>
Digitada administracao(T *f, TDataSet &lista, QWidget *grade, const char *chave, int codigo, QLineEdit *campo,
                       const QString &valor, const kv::ModalScript &roteiro)
{
    aperta(f->tbSelecionar);
    EXPECT_TRUE(lista.Locate(QString::fromLatin1(chave), codigo)) << kv::test::mensagens(roteiro).toStdString();
    mostraPagina(grade);
    grade->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    kv::test::key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(lista.FieldByName(QStringLiteral("chk"))->AsString(), "X");
    mostraPagina(campo);
    kv::test::Digita(campo, valor);
    EXPECT_EQ(roteiro.shown().size(), 0u) << kv::test::mensagens(roteiro).toStdString();
    return {f, {&lista}, [f] {
                mostraPagina(f->bbAplicar);
                aperta(f->bbAplicar);
            }};
}

// The representatives' bulk change: a special limit for the demo
// representative.
Digitada administracaoRca(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormAdmRCA>("formadmrca", roteiro);
    if (!f)
        return {};
    return administracao(f, f->QueryRCA, f->DBGrid1, "parcod", 434, f->EditALimite, QStringLiteral("1500,00"), roteiro);
}

// The customers' bulk change: a credit limit for BOM PRECO.
Digitada administracaoCarteira(kv::test::ProgramaDemo &)
{
    kv::ModalScript roteiro;
    respondeTudo(roteiro, {});
    auto *f = kv::test::abreRotina<TFormAdmCarteira>("formadmcarteira", roteiro);
    if (!f)
        return {};
    return administracao(f, f->QueryCli, f->DBGridCli, "cliparcod", 515, f->EditALimite, QStringLiteral("2500,00"),
                         roteiro);
}

std::vector<Tela> telas()
{
    return {
        {"EntradaMercadoria", "demo", entradaMercadoria},
        {"PedidoVenda", "demo", pedidoVenda},
        {"PedidoVarejo", "demo", pedidoVarejo},
        {"BaixaReceber", "demo", baixaReceber},
        {"DescontoQuantidade", "kelvora", descontoQuantidade},
        {"Cliente", "kelvora", cliente},
        {"Carregamento", "kelvora", carregamento},
        {"PedidoBalcao", "demo", pedidoBalcao},
        {"CaixaBalcao", "demo", caixaBalcao},
        {"Importacao", "kelvora", importacao},
        {"Televendas", "demo", televendas},
        {"PedidoCesta", "demo", pedidoCesta},
        {"AcertoCaixa", "demo", acertoCaixa},
        {"CarregamentoPedidos", "kelvora", carregamentoPedidos},
        {"CarregamentoNotas", "kelvora", carregamentoNotas},
        {"OperacaoNota", "kelvora", operacaoNota},
        {"Promocao", "kelvora", promocao},
        {"LivroPreco", "kelvora", livroPreco},
        {"CampanhaBrinde", "kelvora", campanhaBrinde},
        {"Servico", "kelvora", servico},
        {"Fornecedor", "kelvora", fornecedor},
        {"OutraSaida", "demo", outraSaida},
        {"Estado", "kelvora", estado},
        {"MovimentoRca", "kelvora", movimentoRca},
        {"Empresa", "kelvora", empresa},
        {"Representante", "kelvora", representante},
        {"Funcionario", "kelvora", funcionario},
        {"AdministracaoRca", "kelvora", administracaoRca},
        {"AdministracaoCarteira", "kelvora", administracaoCarteira},
        {"ManutencaoNota", "kelvora", manutencaoNota},
        {"ControleLote", "demo", controleLote},
        {"PedidoCompra", "kelvora", pedidoCompra},
    };
}

} // namespace
