/*
 * Builds the screen for a company's invoice number sequences. The sequence row (layout, number,
 * series) is bound to the module's DsEL. A grid of operations, bound to DsEOL, is filled through a
 * code edit, a one-letter CPF flag edit and a lookup button. CriarDataSource creates the module
 * and binds every data control, so the controls stay unbound until it runs. The CRUD state
 * callbacks enable operation entry only while editing and lock the layout outside insertion. Enter
 * in the flag edit checks the pair and hands it to the module, and saving writes both datasets
 * through the module's Gravar.
 */
#include "invoicing/records/TFormEL.h"

#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/ValidacaoCodigo.h"
#include "core/TelaDigitada.h"
#include "invoicing/records/ModuloSequenciaNotas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"

#include <utility>

// Global instance pointer; the destructor clears it only while it still points at this form.
TFormEL *FormEL = nullptr;

namespace formel {

// Shared by the code lookup's by-code query and by LancaOperacao's existence check, with :0 bound
// to the operation code.
const QString kOperacaoCodigo = QStringLiteral("Select opnfdes as Descricao from opnf where opnfcod =:0 ");
// Search statement for the list button: :0 receives the typed text for the Like match, and results
// are ordered by the Descricao alias.
const QString kOperacaoBusca =
    QStringLiteral("Select opnfcod,opnfdes as Descricao from opnf where opnfdes Like :0 Order By Descricao ");

} // namespace formel

TFormEL::TFormEL(QWidget *parent) : TFormCRUD(parent)
{
    SetName(QStringLiteral("FormEL"));
    SetCaption(QStringLiteral("Sequencia de notas fiscais"));
    resize(760, 560);
    // Sequences are neither deleted nor listed here.
    for (TToolButton *b : {tbExcluir, tbImprimir, tbListagem, tbCopiar})
        b->SetVisible(false);

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("SEQUENCIA DE NOTAS FISCAIS [v23.03.23.01]"));
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetAlign(alTop);
    PanelCodigo->SetHeight(26);

    auto *dados = new TPanel(this);
    dados->SetName(QStringLiteral("PanelDados"));
    dados->SetAlign(alTop);
    dados->SetHeight(64);
    kv::RotuloEm(dados, "Layout", 8, 6);
    // The data edits are created with no data source; CriarDataSource attaches them to DsEL later.
    DBEditLayout = kv::EditDoCampo(dados, nullptr, "DBEditLayout", "ellaycod", 8, 24, 70);
    bbLayout = kv::BotaoBusca(dados, "bbLayout", 82, 24);
    EditLayoutDes = kv::CaixaDescricao(dados, "EditLayoutDes", 110, 24, 320);
    kv::RotuloEm(dados, "Numero", 450, 6);
    DBEditNumero = kv::EditDoCampo(dados, nullptr, "DBEditNumero", "elnfnum", 450, 24, 110);
    kv::RotuloEm(dados, "Serie", 580, 6);
    DBEditSerie = kv::EditDoCampo(dados, nullptr, "DBEditSerie", "elnfserie", 580, 24, 70);

    GroupBoxOperacoes = new TGroupBox(this, QStringLiteral("Operações"));
    GroupBoxOperacoes->SetName(QStringLiteral("GroupBoxOperacoes"));
    GroupBoxOperacoes->SetAlign(alClient);
    kv::RotuloEm(GroupBoxOperacoes, "Cod OPNF", 12, 22);
    // Plain, unbound edit: the operation code is only staged here and reaches the grid through the
    // module's LancaOperacao. The length of 3 bounds the digits that can be typed.
    EditCodOPNF = kv::EditSimples(GroupBoxOperacoes, "EditCodOPNF", 12, 40, 80, false);
    EditCodOPNF->setMaxLength(3);
    bbEOL = kv::BotaoBusca(GroupBoxOperacoes, "bbEOL", 96, 40);
    kv::RotuloEm(GroupBoxOperacoes, "Vende Para CPF", 140, 22);
    EditVCPF = kv::EditSimples(GroupBoxOperacoes, "EditVCPF", 140, 40, 60, false);
    // The flag's column holds one letter.
    EditVCPF->setMaxLength(1);
    // The columns show the EOL fields plus the joined opnfdes description; the grid's data source
    // is also set later, to DsEOL.
    DBGridCP = kv::GradeEm(GroupBoxOperacoes, "DBGridCP", nullptr, 12, 72, 720, 300,
                           {{"eolopnfcod", "Operação"}, {"opnfdes", "Descrição"}, {"eol_vende_cpf", "Vende p/ CPF"}});
    // Widths go by column index, so they must follow the order of the column list above: 90 for
    // the code, 400 for the description, 120 for the flag.
    for (const auto &[coluna, largura] : {std::pair{0, 90}, {1, 400}, {2, 120}})
        DBGridCP->Columns(coluna)->SetWidth(largura);

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    bbEOL->OnClick = [this](TObject *s) { bbEOLClick(s); };
    EditVCPF->OnKeyPress = [this](TObject *s, QChar &k) { EditVCPFKeyPress(s, k); };
    DBGridCP->OnDblClick = [this](TObject *s) { DBGridCPDblClick(s); };
    // The flag's edit keeps its own keys (Enter enters the operation).
    OnKeyPress = [this](TObject *s, QChar &k) {
        // Any other focused control still gets the form's own key handling.
        if (!EditVCPF->hasFocus())
            FormKeyPress(s, k);
    };
    // State and record changes reported by the CRUD controller drive the enabling of controls and
    // the layout description.
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { MudouEstado(e); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { MudouRegistro(d); };
}

TFormEL::~TFormEL()
{
    // Clears the global only if it refers to this instance, so destroying a different instance
    // leaves the registered one in place.
    if (FormEL == this)
        FormEL = nullptr;
}

TDataSource *TFormEL::CriarDataSource()
{
    // The module is parented to the form; m_modulo stays null until here, which Editando guards
    // against.
    m_modulo = new kv::ModuloSequenciaNotas(this);
    for (TDBEdit *e : {DBEditLayout, DBEditNumero, DBEditSerie}) {
        e->SetDataSource(&m_modulo->DsEL);
        new TCompCtrl(e);
    }
    DBGridCP->SetDataSource(&m_modulo->DsEOL);
    // The layout code edit gets a lookup on table lay (code laycod, description laydes) that fills
    // EditLayoutDes and answers bbLayout.
    new TCriadorLookup(DBEditLayout, {EditLayoutDes}, bbLayout,
                       TCriadorSQL(QStringLiteral("lay"), QStringLiteral("laycod"), QStringLiteral("laydes")).Provedor());
    // The button's own handler runs, with the code edit as Sender, whenever
    // the edit is left holding a code, and when the button is clicked.
    m_lookupOperacao = new TCriadorLookup(EditCodOPNF, {}, bbEOL, ProvedorSQL(formel::kOperacaoCodigo,
                                                                               formel::kOperacaoBusca));
    new TCompCtrl(EditVCPF);
    // DsEL is the form's main data source; DsEOL only feeds the grid.
    return &m_modulo->DsEL;
}

bool TFormEL::Editando() const
{
    // Before CriarDataSource there is no module, so the state counts as inactive and nothing is
    // editable.
    const TDataSetState estado = m_modulo ? m_modulo->QueryEL.State() : dsInactive;
    return estado == dsEdit || estado == dsInsert;
}

void TFormEL::MudouEstado(TEstadoTela estado)
{
    // Any state other than viewing, that is insertion or alteration, enables operation entry.
    const bool edicao = estado != tetConsulta;
    bbEOL->SetEnabled(edicao);
    EditCodOPNF->SetEnabled(edicao);
    EditVCPF->SetEnabled(edicao);
    // The layout names the sequence: chosen once, when it is new.
    DBEditLayout->SetReadOnly(estado != tetInsercao);
    bbLayout->SetEnabled(estado == tetInsercao);
    // Leaving edit mode discards a half-typed operation code and flag.
    if (!edicao)
        LimpaOperacao();
}

void TFormEL::MudouRegistro(TDataSet *)
{
    // Each time the record moves, the layout description is refilled from the current layout code,
    // bound to :0.
    PreencheControles(QStringLiteral("select laydes from lay where laycod = :0"), m_modulo->Layout(), {EditLayoutDes});
}

void TFormEL::tbNovoClick(TObject *)
{
    // Focus goes to the layout edit, the one field writable only in the insertion state.
    kv::ComAviso([this] {
        Controle()->Novo();
        DBEditLayout->SetFocus();
    });
}

void TFormEL::tbAlterarClick(TObject *)
{
    kv::ComAviso([this] { Controle()->Alterar(); });
}

void TFormEL::tbGravarClick(TObject *)
{
    kv::ComAviso([this] {
        {
            // The inner scope ends the TelaDigitada before AfterScroll fires; Gravada is reached
            // only if Gravar returns without throwing.
            kv::TelaDigitada digitada(this, {&m_modulo->QueryEL, &m_modulo->QueryEOL});
            m_modulo->Gravar();
            digitada.Gravada();
        }
        // AfterScroll is fired by hand after saving, so whatever is hooked to it refreshes for the
        // saved row; this is skipped when none is set.
        if (m_modulo->QueryEL.AfterScroll)
            m_modulo->QueryEL.AfterScroll(&m_modulo->QueryEL);
    });
}

void TFormEL::tbBuscarClick(TObject *)
{
    // Searches by sequence number: elnfnum is cast to varchar so that :0's Like pattern can match
    // it. Only the current company's sequences are listed, ordered by number.
    Pesquisa(QStringLiteral("select ellaycod as cod,elempparcod, laydes as descrição,elnfnum as sequência from el join "
                            "lay on ellaycod = laycod where cast(elnfnum as varchar) like :0 and elempparcod = ")
                 + QString::number(CodigoEmpresa) + QStringLiteral(" order by elnfnum"),
             &m_modulo->DsEL, DBEditNumero, true);
}

void TFormEL::bbEOLClick(TObject *Sender)
{
    // Nothing more happens when the lookup does not succeed.
    if (!m_lookupOperacao->ExecutarLookup(Sender))
        return;
    // Empty or non-numeric text gives 0 from toInt and stops here. A code that LocalizaOperacao
    // does not find stays in the edit, waiting for the flag and Enter.
    const int operacao = EditCodOPNF->Text().trimmed().toInt();
    if (operacao <= 0 || !m_modulo->LocalizaOperacao(operacao))
        return;
    // The answer is compared as text. Alter copies the row's code and flag into the edits for
    // re-entry, delete removes the row, and any other answer only clears the edits.
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        EditCodOPNF->SetText(m_modulo->QueryEOL.FieldByName(QStringLiteral("eolopnfcod"))->AsString());
        EditVCPF->SetText(m_modulo->QueryEOL.FieldByName(QStringLiteral("eol_vende_cpf"))->AsString());
        EditVCPF->SetFocus();
    } else if (escolha == QLatin1String("mrExcluir")) {
        m_modulo->RemoveOperacao(operacao);
        LimpaOperacao();
    } else {
        LimpaOperacao();
    }
}

void TFormEL::EditVCPFKeyPress(TObject *, QChar &Key)
{
    // Enter (13) is swallowed and triggers the entry.
    if (Key == QChar(13)) {
        Key = QChar();
        LancaOperacao();
        return;
    }
    // Only the flag's two letters, in capitals.
    if (Key.isLetter()) {
        // Lower-case letters are upper-cased first, so 's' becomes 'S', while 'x' and any
        // non-letter other than Backspace (8) become no key.
        Key = Key.toUpper();
        if (Key != QLatin1Char('S') && Key != QLatin1Char('N'))
            Key = QChar();
    } else if (Key != QChar(8)) {
        Key = QChar();
    }
}

void TFormEL::LancaOperacao()
{
    // Outside insertion or alteration, Enter does nothing.
    if (!Editando())
        return;
    if (EditCodOPNF->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o código da operação."), 4);
        EditVCPF->SetFocus();
        return;
    }
    if (EditVCPF->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe se o cliente é CPF."), 4);
        EditVCPF->SetFocus();
        return;
    }
    const int operacao = EditCodOPNF->Text().trimmed().toInt();
    // The code is checked against opnf with the same statement the lookup uses.
    if (!ExisteRegistro(formel::kOperacaoCodigo, operacao)) {
        Mensagem(QStringLiteral("Código \"Cod OPNF\" inexistente!"), 4);
        EditCodOPNF->SetFocus();
        return;
    }
    // An operation has one layout per company: another sequence's operation
    // is left there rather than refused by the database on saving.
    if (const int outro = m_modulo->OutroLayoutDaOperacao(operacao)) {
        Mensagem(QStringLiteral("A operação %1 já está ligada ao layout %2 nesta empresa.").arg(operacao).arg(outro), 4);
        EditCodOPNF->SetFocus();
        return;
    }
    kv::ComAviso([&] {
        // The edits are cleared and focus returns to the code only after the module's
        // LancaOperacao returns, so an exception from it leaves what was typed.
        m_modulo->LancaOperacao(operacao, EditVCPF->Text().trimmed());
        LimpaOperacao();
        EditCodOPNF->SetFocus();
    });
}

void TFormEL::DBGridCPDblClick(TObject *)
{
    // Acts only while editing and when the grid has a row; it copies the row's code, not its flag,
    // into the code edit.
    if (!Editando() || !m_modulo->QueryEOL.Active() || m_modulo->QueryEOL.IsEmpty())
        return;
    EditCodOPNF->SetText(m_modulo->QueryEOL.FieldByName(QStringLiteral("eolopnfcod"))->AsString());
}

void TFormEL::LimpaOperacao()
{
    EditCodOPNF->Clear();
    EditVCPF->Clear();
}
