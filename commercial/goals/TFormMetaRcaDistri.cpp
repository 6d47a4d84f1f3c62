/*
 * Edits one seller's monthly goals by business line. The year, month and seller filters feed
 * tbSelecionarClick, which opens QueryMetas with the SQL chosen once from the company's goal kind.
 * tbAlterarClick switches to edit mode, and tbGravarClick posts the cached rows through
 * kv::GravaMetasNegocio in one transaction and then reopens the list. modoEdicao is the single
 * switch between browsing and editing. Outside edit mode, fechaLista closes the list whenever a
 * filter changes, so the grid never shows goals for filters other than those on screen.
 */
#include "commercial/goals/TFormMetaRcaDistri.h"

#include "commercial/goals/CampoVendedor.h"
#include "commercial/goals/MetaRcaDistri.h"
#include "core/ComponentesDiversos.h"
#include "core/Feriados.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMVen.h"

#include <QComboBox>

// Points at the open instance; the destructor clears it only while it still points at that
// instance.
TFormMetaRcaDistri *FormMetaRcaDistri = nullptr;

namespace tformmetarcadistri {

// Both seller queries skip partners whose situation is 'I'; the first maps a code bound to :0 to
// its name, the second lists codes and names matching a description pattern.
const char *const kRcaPorCodigo =
    "Select pardes from rca join par on parcod = rcaparcod and parsit <> 'I' where rcaparcod = :0";
const char *const kRcaBusca = "Select parcod,pardes as Descricao from rca join par on parcod = rcaparcod and parsit "
                              "<> 'I' where pardes like :0 order by pardes";
// The grid's columns of the prize kinds, chosen from their lists.
constexpr int kTipoFaturamento = 3;
constexpr int kTipoMix = 6;

// Resolves the sellers' data source at call time, giving null while DMVen does not exist.
TDataSource *fonteVendedores()
{
    return DMVen ? &DMVen->DsRCA : nullptr;
}

// A filter that holds no number counts as 0, which the selection's checks
// then refuse with their own messages.
int numeroDigitado(const QString &texto)
{
    bool ok = false;
    // Example: " 2024 " trims to 2024, while "20a4" or an empty text fails toInt and gives 0.
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace tformmetarcadistri

TFormMetaRcaDistri::TFormMetaRcaDistri(QWidget *parent) : TFormBase(parent)
{
    using namespace tformmetarcadistri;
    SetName(QStringLiteral("FormMetaRcaDistri"));
    SetCaption(QStringLiteral("Meta de Rca por Negócio"));
    SetKeyPreview(true);
    resize(980, 600);

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("META RCA/NEGÓCIO"));
    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("Selecionar"));
    tbAlterar = new TToolButton(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("Alterar"));
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("Gravar"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("Sair"));
    // Altering and saving start disabled because there is no list yet.
    tbAlterar->SetEnabled(false);
    tbGravar->SetEnabled(false);

    GroupBoxFiltros = new TGroupBox(this, QStringLiteral("Filtros"));
    GroupBoxFiltros->SetName(QStringLiteral("GroupBoxFiltros"));
    GroupBoxFiltros->SetHeight(66);
    GroupBoxFiltros->SetAlign(alTop);
    QWidget *p = GroupBoxFiltros;
    kv::RotuloEm(p, "Ano", 8, 16);
    EditAno = new TKestEdit(p);
    EditAno->SetName(QStringLiteral("EditAno"));
    EditAno->SetSomenteNumeros(true);
    EditAno->setMaxLength(4);
    EditAno->SetBounds(8, 34, 60, 22);
    // The year starts at the server's current year, not the workstation's.
    EditAno->SetText(QString::number(DataHoraServidor().date().year()));
    kv::RotuloEm(p, "Mês", 80, 16);
    // Item 0 is the placeholder, so ItemIndex is the month number itself: Janeiro is 1, Dezembro
    // 12, and 0 means no month chosen.
    cbMes = kv::ComboLista(p, "cbMes",
                           {QStringLiteral("--Selecionar--"), QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"),
                            QStringLiteral("Março"), QStringLiteral("Abril"), QStringLiteral("Maio"),
                            QStringLiteral("Junho"), QStringLiteral("Julho"), QStringLiteral("Agosto"),
                            QStringLiteral("Setembro"), QStringLiteral("Outubro"), QStringLiteral("Novembro"),
                            QStringLiteral("Dezembro")},
                           80, 34, 140);
    kv::RotuloEm(p, "Qtde. Dias Úteis", 236, 16);
    // Read-only: filled by AtualizaDiasUteis and read back as the working days when saving.
    EditDiasUteis = new TEdit(p);
    EditDiasUteis->SetName(QStringLiteral("EditDiasUteis"));
    EditDiasUteis->SetReadOnly(true);
    EditDiasUteis->SetTabStop(false);
    EditDiasUteis->SetBounds(236, 34, 100, 22);
    kv::RotuloEm(p, "RCA", 352, 16);
    EditRcaCod = new TKestEdit(p);
    EditRcaCod->SetName(QStringLiteral("EditRcaCod"));
    EditRcaCod->SetSomenteNumeros(true);
    EditRcaCod->SetBounds(352, 34, 70, 22);
    bbRCA = kv::BotaoBusca(p, "bbRCA", 424, 34);
    bbRCA->SetHint(QStringLiteral("Listagem de RCAs"));
    EditRcaDes = kv::CaixaDescricao(p, "EditRcaDes", 452, 34, 320);

    GroupBoxDica = new TGroupBox(this, QStringLiteral("Dica"));
    GroupBoxDica->SetName(QStringLiteral("GroupBoxDica"));
    GroupBoxDica->SetHeight(44);
    GroupBoxDica->SetAlign(alTop);
    LabelDica = new TLabel(GroupBoxDica, QStringLiteral("Nos campos Fat. Tipo Prêmio e Mix Tipo Prêmio, pressione "
                                                        "(F2 + Alt + Seta para baixo), para que a lista apareça "
                                                        "instantaneamente."));
    LabelDica->SetName(QStringLiteral("LabelDica"));
    LabelDica->SetAlign(alClient);

    QueryMetas.SetName(QStringLiteral("QueryMetas"));
    QueryMetas.SetDatabase(vuzov);
    // The typed goals are kept here until the save writes them.
    QueryMetas.SetCachedUpdates(true);
    DsMetas.SetDataSet(&QueryMetas);
    // AutoEdit stays off until modoEdicao(true), so typing while browsing cannot start an edit.
    DsMetas.AutoEdit = false;
    // Rows come only from the business lines the query returns; the user can neither add nor
    // remove one.
    QueryMetas.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryMetas.BeforeDelete = [](TDataSet *) { Abort(); };
    // Runs on every open, so each opening's fields get the number formats and the kind handlers.
    QueryMetas.AfterOpen = [](TDataSet *ds) {
        for (const char *c : {"mrd_fat_valor", "mrd_fat_premio", "mrd_mix_valor", "mrd_mix_premio"}) {
            TField *f = ds->FieldByName(QLatin1String(c));
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
            f->SetEditFormat(QStringLiteral("#,##0.00"));
        }
        // A kind chosen from its list is stored as its letter.
        for (const auto &[descricao, tipo] : {std::pair{"fat_tipo_premio_des", "mrd_fat_tipo_premio"},
                                              std::pair{"mix_tipo_premio_des", "mrd_mix_tipo_premio"}}) {
            TField *alvo = ds->FieldByName(QLatin1String(tipo));
            ds->FieldByName(QLatin1String(descricao))->OnChange = [alvo](TField *f) {
                // Text other than the two list entries leaves the stored letter as it was.
                if (f->AsString() == QLatin1String("Percentual"))
                    alvo->SetAsString(QStringLiteral("P"));
                else if (f->AsString() == QLatin1String("Valor"))
                    alvo->SetAsString(QStringLiteral("V"));
            };
        }
    };

    GroupBoxMetas = new TGroupBox(this, QStringLiteral("Metas"));
    GroupBoxMetas->SetName(QStringLiteral("GroupBoxMetas"));
    GroupBoxMetas->SetAlign(alClient);
    DBGridMetas = kv::GradeEm(GroupBoxMetas, "DBGridMetas", &DsMetas, 0, 0, 900, 300,
                              {{"codigo_mestre", "Código"},
                               {"descricao_mestre", "Descrição"},
                               {"mrd_fat_valor", "Fat. Valor"},
                               {"fat_tipo_premio_des", "Fat. Tipo Prêmio"},
                               {"mrd_fat_premio", "Valor Prêmio"},
                               {"mrd_mix_valor", "Mix Valor"},
                               {"mix_tipo_premio_des", "Mix Tipo Prêmio"},
                               {"mrd_mix_premio", "Mix Prêmio"}});
    DBGridMetas->SetAlign(alClient);
    DBGridMetas->Columns(1)->SetWidth(260);
    // Code and description identify the business line and are never typed.
    for (int c : {0, 1})
        DBGridMetas->Columns(c)->SetReadOnly(true);
    // The two kind columns take their value from this list only.
    for (int c : {kTipoFaturamento, kTipoMix})
        DBGridMetas->Columns(c)->SetPickList({QStringLiteral("Percentual"), QStringLiteral("Valor")});
    // Starts in browse mode, which also keeps the grid read-only and gives the goal columns the
    // info color.
    modoEdicao(false);

    // The business-line kind is the company's, read once for this opening.
    m_tipoMeta = RetornaValor(QStringLiteral("select conf_tipo_meta from conf where confempparcod =:0"),
                              CodigoEmpresa)
                     .toInt();
    // This SQL is fixed for the form's lifetime; tbSelecionarClick opens nothing while its text is
    // empty.
    QueryMetas.SQL.SetText(kv::SqlNegociosMeta(m_tipoMeta));

    // The seller's code field: its search over the sellers' data source.
    kv::CampoVendedor vendedor;
    vendedor.porCodigo = QString::fromLatin1(kRcaPorCodigo);
    vendedor.busca = QString::fromLatin1(kRcaBusca);
    vendedor.fonte = &fonteVendedores;
    // Changing the seller drops the list, unless the form is in edit mode.
    vendedor.aoMudar = [this] { fechaLista(); };
    kv::LigaCampoVendedor(EditRcaCod, EditRcaDes, bbRCA, vendedor);
    // A year or month change both drops the list and recounts the working days.
    EditAno->OnChange = [this](TObject *) {
        fechaLista();
        AtualizaDiasUteis();
    };
    cbMes->OnChange = [this](TObject *) {
        fechaLista();
        AtualizaDiasUteis();
    };
    // Leaving the days field puts back the computed count.
    EditDiasUteis->OnExit = [this](TObject *) { AtualizaDiasUteis(); };

    DBGridMetas->OnKeyPress = [this](TObject *, QChar &k) {
        const int coluna = DBGridMetas->SelectedIndex();
        // Enter moves on through EnterGrade; in the two kind columns every other typed character
        // is dropped, so a kind can only come from the list.
        if (k == QChar(13))
            EnterGrade(DBGridMetas, k);
        else if (coluna == tformmetarcadistri::kTipoFaturamento || coluna == tformmetarcadistri::kTipoMix)
            k = QChar();
    };
    DBGridMetas->OnColExit = [this](TObject *) {
        const int coluna = DBGridMetas->SelectedIndex();
        // Only an edit leaving a kind column sets its letter here; any text but Percentual, empty
        // included, stores V.
        if (QueryMetas.State() != dsEdit
            || (coluna != tformmetarcadistri::kTipoFaturamento && coluna != tformmetarcadistri::kTipoMix))
            return;
        const bool faturamento = coluna == tformmetarcadistri::kTipoFaturamento;
        const QString texto = QueryMetas.FieldByName(faturamento ? QStringLiteral("fat_tipo_premio_des")
                                                                 : QStringLiteral("mix_tipo_premio_des"))
                                  ->AsString();
        const QString tipo =
            faturamento ? QStringLiteral("mrd_fat_tipo_premio") : QStringLiteral("mrd_mix_tipo_premio");
        QueryMetas.FieldByName(tipo)->SetAsString(texto == QLatin1String("Percentual") ? QStringLiteral("P")
                                                                                        : QStringLiteral("V"));
    };
    // A click on a kind opens its list at once.
    DBGridMetas->OnCellClick = [this](TColumn *coluna) {
        // Outside edit mode, or on any other column, a click does nothing.
        if (!m_edicao || !coluna
            || (coluna->Index() != tformmetarcadistri::kTipoFaturamento
                && coluna->Index() != tformmetarcadistri::kTipoMix))
            return;
        // Opens the cell editor first, so that its pick-list combo, found by name, exists to be
        // popped up.
        DBGridMetas->edit(DBGridMetas->currentIndex());
        if (auto *lista = DBGridMetas->findChild<QComboBox *>(QStringLiteral("ListaEscolha")))
            lista->showPopup();
    };

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    // The days are recounted on show because the year was set before its change handler was
    // attached.
    OnShow = [this](TObject *) {
        IniciaForm(this, nullptr);
        AtualizaDiasUteis();
    };
    OnClose = [this](TObject *s, TCloseAction &a) {
        QueryMetas.Close();
        TFormBase::FormClose(s, a);
    };
}

TFormMetaRcaDistri::~TFormMetaRcaDistri()
{
    if (FormMetaRcaDistri == this)
        FormMetaRcaDistri = nullptr;
}

void TFormMetaRcaDistri::fechaLista()
{
    // In edit mode the filters are read-only and the typed goals must stay, so the list is kept
    // open.
    if (!m_edicao)
        QueryMetas.Close();
}

void TFormMetaRcaDistri::AtualizaDiasUteis()
{
    // Example: year 2024 with Março (index 3) shows the size of DiasUteisDoMes(2024, 3); a year of
    // 0 or the placeholder month clears the field.
    const int ano = tformmetarcadistri::numeroDigitado(EditAno->Text());
    const int mes = cbMes->ItemIndex();
    if (ano <= 0 || mes <= 0) {
        EditDiasUteis->SetText(QString());
        return;
    }
    EditDiasUteis->SetText(QString::number(DiasUteisDoMes(ano, mes).size()));
}

void TFormMetaRcaDistri::modoEdicao(bool edicao)
{
    m_edicao = edicao;
    tbGravar->SetEnabled(edicao);
    // Altering is offered only while browsing a list that has rows.
    tbAlterar->SetEnabled(!edicao && QueryMetas.Active() && !QueryMetas.IsEmpty());
    tbSelecionar->SetEnabled(!edicao);
    EditAno->SetReadOnly(edicao);
    EditRcaCod->SetReadOnly(edicao);
    cbMes->SetEnabled(!edicao);
    bbRCA->SetEnabled(!edicao);
    // Filters get the info color while editing, and the goal columns 2 to 7 get it while browsing,
    // so the color marks what cannot be changed.
    for (TWinControl *c : std::initializer_list<TWinControl *>{EditAno, cbMes, EditRcaCod})
        c->SetColor(edicao ? clInfoBk : clWindow);
    DsMetas.AutoEdit = edicao;
    DBGridMetas->SetReadOnly(!edicao);
    // Editing selects single cells; browsing selects whole rows.
    DBGridMetas->setSelectionBehavior(edicao ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    for (int c = 2; c <= 7; ++c)
        DBGridMetas->Columns(c)->SetColor(edicao ? clWindow : clInfoBk);
    if (edicao) {
        // Editing starts at column 2, the first typed value, and focus moves there only when the
        // grid is visible.
        DBGridMetas->SetSelectedIndex(2);
        if (DBGridMetas->isVisible())
            DBGridMetas->SetFocus();
    }
}

void TFormMetaRcaDistri::tbSelecionarClick(TObject *)
{
    const int rca = tformmetarcadistri::numeroDigitado(EditRcaCod->Text());
    const int mes = cbMes->ItemIndex();
    const int ano = tformmetarcadistri::numeroDigitado(EditAno->Text());
    // Checks run in screen order, year, month, seller; the first failing one shows its message,
    // takes the focus and stops the selection.
    const struct {
        bool valido;
        const char *mensagem;
        QWidget *foco;
    } filtros[] = {{ano > 0, "Insira um Ano válido.", EditAno},
                   {mes > 0, "Selecione um Mês válido.", cbMes},
                   {rca > 0, "Selecione um R.C.A. válido.", EditRcaCod}};
    for (const auto &f : filtros)
        if (!f.valido) {
            Mensagem(QString::fromUtf8(f.mensagem), 4);
            f.foco->setFocus();
            return;
        }
    // The old list is closed before every selection, so a skipped or failed open leaves it closed.
    QueryMetas.Close();
    // Another kind has no business lines: the list stays empty.
    if (!QueryMetas.SQL.Text().isEmpty())
        kv::ComAviso([&] {
            // Parameters are filled by position from seller, month, year, goal kind and company;
            // any beyond the fifth gets an empty QVariant.
            for (int i = 0; i < QueryMetas.Params.Count(); ++i)
                QueryMetas.Params[i].SetValue(QVariantList{rca, mes, ano, m_tipoMeta, CodigoEmpresa}.value(i));
            AbreTabela(&QueryMetas);
        });
    // Altering becomes available only if this selection returned rows.
    tbAlterar->SetEnabled(QueryMetas.Active() && !QueryMetas.IsEmpty());
}

void TFormMetaRcaDistri::tbAlterarClick(TObject *)
{
    if (!QueryMetas.Active() || QueryMetas.IsEmpty()) {
        Mensagem(QStringLiteral("Não foi encontrado nenhuma definição de negócio para as metas."), 4);
        return;
    }
    modoEdicao(true);
}

void TFormMetaRcaDistri::tbGravarClick(TObject *)
{
    // Leaving edit mode first turns AutoEdit off and makes the grid read-only while the save runs.
    modoEdicao(false);
    kv::MesMetaNegocio mes;
    mes.rca = tformmetarcadistri::numeroDigitado(EditRcaCod->Text());
    mes.mes = cbMes->ItemIndex();
    mes.ano = tformmetarcadistri::numeroDigitado(EditAno->Text());
    mes.tipoMeta = m_tipoMeta;
    // The days saved are the number shown in the field, or 0 when it is empty.
    mes.diasUteis = tformmetarcadistri::numeroDigitado(EditDiasUteis->Text());
    TDatabase *banco = QueryMetas.Database();
    const bool gravado = kv::ComAviso([&] {
        // Posts a cell still being edited before the transaction starts.
        QueryMetas.CheckBrowseMode();
        banco->StartTransaction();
        try {
            kv::GravaMetasNegocio(QueryMetas, mes);
            banco->Commit();
        } catch (...) {
            // Any failure undoes the whole month's writes and is rethrown, so ComAviso reports it
            // and gives a false result.
            banco->Rollback();
            throw;
        }
    });
    if (!gravado) {
        // The typed goals stay for the user to correct and save again.
        modoEdicao(true);
        return;
    }
    // Reopens the list from the database with the same filters, showing what was stored.
    tbSelecionarClick(nullptr);
}

void TFormMetaRcaDistri::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // Escape closes the screen while saving is off; while editing it only leaves edit mode, and
    // only after the user confirms giving up.
    if (Key == VK_ESCAPE) {
        Key = 0;
        if (!tbGravar->isEnabled())
            Close();
        else if (kv::confirmaDesistencia())
            modoEdicao(false);
    } else if (Key == VK_F1) {
        // F1 opens help with context 0.
        Application().HelpContext(0);
    }
}
