/*
 * Maintains the fleet commission values of one region: a fixed value and a value per fleet
 * category. TDMComissViagem holds the region's rows in a cached query joined to categoriafrota for
 * the category name. Its Grava gives new rows keys from the database sequence and applies every
 * pending change in one transaction. The form stores entries in that list on Enter in Valor.
 * Gravar calls Grava, and so does each deletion, so a deletion also writes whatever else was
 * pending.
 */
#include "commercial/commissions/TFormComissViagem.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>

TFormComissViagem *FormComissViagem = nullptr;

namespace {

// Unlike comissao, the key is among the written columns: Grava fills it before the apply, so each
// insert carries it.
const char *const kColunasViagem[] = {"comissviagcod",          "comissviagcomissregcod", "comissviagcategfrotacod",
                                "comissviagvlpton",       "comissviagvlptab",       "comissviagcadusuparcod",
                                "comissviagcadhorario",   "comissviagaltusuparcod", "comissviagalthorario"};

} // namespace

TDMComissViagem::TDMComissViagem(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMComissViagem"));
    kv::PreparaConsultaCache(QComissViagem, USComissViagem, DsComissViagem, "QComissViagem",
                             QStringLiteral("select comissaoviagem.*,categfrotades from comissaoviagem join "
                                            "categoriafrota on categfrotacod = comissviagcategfrotacod where "
                                            "comissviagcomissregcod = :0"));
    QStringList colunas;
    for (const char *c : kColunasViagem) {
        const QString nome = QString::fromLatin1(c);
        // The type follows the name. A name ending in horario is a date-time
        // (comissviagcadhorario). The comissviagvl prefix gives a float (comissviagvlpton). Every
        // other column is an integer (comissviagcategfrotacod).
        const TFieldType tipo = nome.endsWith(QLatin1String("horario")) ? ftDateTime
                                : nome.startsWith(QLatin1String("comissviagvl")) ? ftFloat
                                                                                  : ftInteger;
        kv::CampoCadastro(QComissViagem, nome, tipo, 0, QString(), false);
        colunas << nome;
    }
    // Shown, never written.
    QComissViagem.AddField(QStringLiteral("categfrotades"), ftString, fkData, 80);
    for (const char *f : {"comissviagvlpton", "comissviagvlptab"})
        QComissViagem.FieldByName(QString::fromLatin1(f))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    kv::DefineAtualizacao(USComissViagem, QStringLiteral("comissaoviagem"), colunas, {QStringLiteral("comissviagcod")});
}

TDMComissViagem::~TDMComissViagem() = default;

void TDMComissViagem::Abre(int regiao)
{
    QComissViagem.Close();
    QComissViagem.Params[0].SetAsInteger(regiao);
    QComissViagem.Open();
}

void TDMComissViagem::Grava()
{
    TQuery &q = QComissViagem;
    // The transaction is opened before any key is drawn; on any failure it is rolled back and the
    // exception rethrown.
    TControleTransacao::IniciarTransacao(this);
    try {
        // Controls are disabled during the walk so the grid is not redrawn at each row; Reabilita
        // turns them back on when the try block is left, by success or by exception.
        q.DisableControls();
        struct Reabilita {
            TQuery &q;
            ~Reabilita() { q.EnableControls(); }
        } reabilita{q};
        for (q.First(); !q.Eof(); q.Next()) {
            TField *chave = q.FieldByName(QStringLiteral("comissviagcod"));
            // A row whose key is null or 0 was appended since the last save, and it takes the next
            // sequence value in the cache. After a failed apply these keys stay in the rows, so a
            // retry sends the same keys instead of drawing new ones.
            if (chave->IsNull() || chave->AsInteger() == 0) {
                q.Edit();
                chave->SetValue(RetornaValor(QStringLiteral("select nextval('comissaoviagem_comissviagcod_seq')")));
                q.Post();
            }
        }
        // The apply runs only when changes are pending; with none, the transaction is just
        // confirmed.
        if (q.UpdatesPending())
            q.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // The pending marks are cleared only after the commit, so a rollback leaves every change
    // pending for another attempt.
    q.CommitUpdates();
}

TFormComissViagem::TFormComissViagem(QWidget *parent)
    : kv::FormTabelaCategoria(
          parent, {QStringLiteral("FormComissViagem"), QStringLiteral("Manutenção de Comissões de Frota"),
                   QStringLiteral("MANUTENÇÃO DE COMISSÕES DE FROTA[v16.09.12.01]"), "Região", "EditRegCod",
                   "EditRegDes", QStringLiteral("select comissregdes from comissaoregiao where comissregcod = :0"),
                   QStringLiteral("select comissregcod as Codigo,comissregdes as Descrição from comissaoregiao where "
                                  "comissregdes like :0 order by comissregdes"),
                   0, false, true}),
      m_dm(std::make_unique<TDMComissViagem>())
{
    resize(720, 520);
    GroupBox1->setGeometry(8, 50, 700, 60);
    Categoria = kv::CodigoComLookup(GroupBox1, "EditCategFrotaCod", "Categoria", 8, 4,
                                    TCriadorSQL(QStringLiteral("categoriafrota"), QStringLiteral("categfrotacod"),
                                                QStringLiteral("categfrotades as descricao,categfrotacapacidade as "
                                                               "capacidade"))
                                        .Provedor());
    Categoria.botao->SetName(QStringLiteral("bbCategFrota"));
    Categoria.descricao->SetName(QStringLiteral("EditCategFrotaDes"));
    EditCategFrotaCod = Categoria.codigo;
    EditCategFrotaCod->SetMaxLength(8);
    // Both value fields sit on the first row, 100 pixels apart, and accept numbers through
    // TCompCtrl.
    const auto valor = [this](const char *nome, const char *rotulo, int x) {
        kv::RotuloEm(GroupBox1, rotulo, x, 4);
        auto *e = new TEdit(GroupBox1);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, 20, 90, 22);
        // A point typed is the decimal comma, as in every value field.
        (new TCompCtrl(e))->AceitarNumeros();
        return e;
    };
    EditVlFixo = valor("EditVlFixo", "Valor Fixo", 440);
    EditValor = valor("EditValor", "Valor", 540);
    // Enter is handled before the filter and stores the entry; other keys are filtered with the
    // current text.
    EditValor->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            ArmazenaEntrada();
            return;
        }
        FiltraValor(k, EditValor->Text(), false, false);
    };
    Categoria.botao->OnClick = [this](TObject *s) {
        if (Categoria.lookup->ExecutarLookup(s))
            CategoriaEscolhida();
    };

    DBGridCategFrota = kv::GradeEm(Corpo, "DBGridCategFrota", &m_dm->DsComissViagem, 8, 116, 700, 300,
                                   {{"comissviagcategfrotacod", "Categoria"},
                                    {"categfrotades", "."},
                                    {"comissviagvlptab", "Vl. Fixo"},
                                    {"comissviagvlpton", "Valor"}});

    UltimoCampo = EditValor;
    Estado(false);
}

TFormComissViagem::~TFormComissViagem()
{
    if (FormComissViagem == this)
        FormComissViagem = nullptr;
}

QList<QWidget *> TFormComissViagem::CamposEntrada() const
{
    return {EditCategFrotaCod, EditVlFixo, EditValor};
}

QList<QWidget *> TFormComissViagem::Descricoes() const
{
    return {Categoria.descricao};
}

QList<QWidget *> TFormComissViagem::Botoes() const
{
    return {Categoria.botao};
}

QWidget *TFormComissViagem::PrimeiroCampo() const
{
    return EditCategFrotaCod;
}

void TFormComissViagem::Escolhe(int codigo)
{
    MostraCabecalho(codigo);
    m_dm->Abre(codigo);
    // The screen returns to consultation after opening another region.
    Estado(false);
    MostraEstado(&m_dm->DsComissViagem, this);
}

void TFormComissViagem::Desiste()
{
    // Drops the pending changes only; the list is not read again and the screen state is not
    // changed here. Deletions already written by CategoriaEscolhida are not undone.
    m_dm->QComissViagem.CancelUpdates();
}

void TFormComissViagem::CategoriaEscolhida()
{
    const QString categoria = EditCategFrotaCod->Text().trimmed();
    // Runs only while altering with a category typed, and asks only when that category is already
    // listed.
    if (!Alterando() || categoria.isEmpty())
        return;
    TQuery &q = m_dm->QComissViagem;
    if (!q.Locate(QStringLiteral("comissviagcategfrotacod"), StrToInt(categoria)))
        return;
    const QString resposta = RegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        EditVlFixo->SetText(q.FieldByName(QStringLiteral("comissviagvlptab"))->AsDecimal().format(u"0.##"));
        EditValor->SetText(q.FieldByName(QStringLiteral("comissviagvlpton"))->AsDecimal().format(u"0.##"));
        EditVlFixo->SetFocus();
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The deletion is written at once. Rows stored since the last save
        // still wait for their keys: they take them and go in the same
        // transaction, since the apply writes every pending change.
        q.Delete();
        kv::ComAviso([this] { m_dm->Grava(); });
    }
    // The entry is cleared whatever the answer and whether or not Grava succeeded.
    LimpaEntrada();
}

void TFormComissViagem::ArmazenaEntrada()
{
    if (!Alterando())
        return;
    // The category is the only field required before reading; the values may be empty.
    if (EditCategFrotaCod->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o valor do campo : Categoria"), 4);
        EditCategFrotaCod->SetFocus();
        return;
    }
    // Everything typed is read before the row is touched: a text that is no
    // number is refused naming its field.
    int categoria = 0;
    kv::Decimal valor, fixo;
    try {
        categoria = *kv::InteiroDoControle(EditCategFrotaCod, QStringLiteral("Categoria"));
        valor = kv::NumeroDoControle(EditValor, QStringLiteral("Valor")).value_or(kv::Decimal());
        fixo = kv::NumeroDoControle(EditVlFixo, QStringLiteral("Valor Fixo")).value_or(kv::Decimal());
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    // Valor must be above zero, while Valor Fixo may stay 0. An empty Valor becomes 0 and is
    // refused; an empty Valor Fixo becomes 0 and is stored.
    if (valor <= kv::Decimal()) {
        Mensagem(QStringLiteral("O Valor da Comissão deve ser maior que zero"), 4);
        EditValor->SetFocus();
        return;
    }
    TQuery &q = m_dm->QComissViagem;
    // The list holds one row per fleet category within the region; a listed category has its
    // values overwritten.
    if (q.Locate(QStringLiteral("comissviagcategfrotacod"), categoria))
        q.Edit();
    else
        q.Append();
    q.FieldByName(QStringLiteral("comissviagcomissregcod"))->SetAsInteger(Codigo());
    q.FieldByName(QStringLiteral("comissviagcategfrotacod"))->SetAsInteger(categoria);
    // The name is set by hand because the joined column is only read from the database; a new row
    // would otherwise show an empty name.
    q.FieldByName(QStringLiteral("categfrotades"))->SetAsString(Categoria.descricao->Text());
    q.FieldByName(QStringLiteral("comissviagvlptab"))->SetAsDecimal(fixo);
    q.FieldByName(QStringLiteral("comissviagvlpton"))->SetAsDecimal(valor);
    // Post keeps the row in the cache; it is written by Gravar or by the Grava of the next
    // deletion.
    q.Post();
    LimpaEntrada();
    EditCategFrotaCod->SetFocus();
}

bool TFormComissViagem::tbGravarClick(TObject *)
{
    TQuery &q = m_dm->QComissViagem;
    // An empty list cannot be saved. When ComAviso reports false, the screen stays altering with
    // the changes still pending.
    if (!q.Active() || q.IsEmpty()) {
        Mensagem(QStringLiteral("Informe ao menos uma Categoria de Frota para a Região: ") + EditDescricao->Text(), 4);
        return false;
    }
    if (!kv::ComAviso([this] { m_dm->Grava(); }))
        return false;
    Estado(false);
    MostraEstado(&m_dm->DsComissViagem, this);
    return true;
}
