/*
 * Maintains custom report records. The CRUD toolbar edits the report row through a TDMRelatorio in
 * m_dm. The filter definition in m_definicao is edited in memory on the Filtros and Atributos tabs
 * and previewed by a TCriadorFiltrosJasper on PanelPreview. Picking a row in vlParametros sets
 * m_item, whose properties fill sgAtributos, and each edited value goes back through
 * DefineAtributo, which also redraws the preview. FormCreate must run before any handler, because
 * it creates the definition and the preview builder and binds the edits to m_dm. m_preenchendo
 * mutes the attribute grid's change signal while the code itself fills cells.
 */
#include "reports/TFormCriacaoFiltrosJasper.h"

#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/PastaPrograma.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "reports/PainelTitulo.h"
#include "reports/TCriadorFiltrosJasper.h"
#include "reports/TDMRelatorio.h"
#include "reports/TDMXMLRelatorio.h"
#include "reports/TDadosRelatorioJasper.h"
#include "reports/TFormAddFiltroJasper.h"
#include "reports/TFormFiltroJasperArquivo.h"

#include <QApplication>
#include <QFileDialog>

// The destructor clears this only when it points at the form being destroyed.
TFormCriacaoFiltrosJasper *FormCriacaoFiltrosJasper = nullptr;

namespace {

// Marks the properties whose text gets the multi-line memo. Their rows carry "grande" in the
// hidden third column of sgAtributos.
bool propriedadeGrande(const QString &nome)
{
    return nome == QLatin1String("Itens") || nome == QLatin1String("SQL");
}

} // namespace

TFormCriacaoFiltrosJasper::TFormCriacaoFiltrosJasper(QWidget *parent) : TFormCRUD(parent)
{
    SetName(QStringLiteral("FormCriacaoFiltrosJasper"));
    SetCaption(QStringLiteral("Manutenção de Filtros de Relatórios"));
    resize(760, 560);

    tbExecutar = new TToolButton(ToolBar1, QStringLiteral("tbExecutar"), QStringLiteral("Executar"));
    // Enabled only after a successful save or a report load, which is when m_definicao->Arquivo is
    // used to run it.
    tbExecutar->SetEnabled(false);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("PanelTitulo"),
                                   QStringLiteral("FILTROS DE RELATÓRIOS [v16.02.03.01]"));

    auto *dados = new TPanel(this);
    dados->SetAlign(alTop);
    dados->SetHeight(96);
    auto rotulo = [dados](const char *texto, int y) {
        auto *l = new TLabel(dados, QString::fromUtf8(texto));
        l->SetBounds(8, y + 3, 110, 17);
    };
    rotulo("Nome", 6);
    DBEdit1 = new TDBEdit(dados);
    DBEdit1->SetName(QStringLiteral("DBEdit1"));
    DBEdit1->SetBounds(120, 6, 400, 21);
    rotulo("Arquivo Jasper", 34);
    DBEdit2 = new TDBEdit(dados);
    DBEdit2->SetName(QStringLiteral("DBEdit2"));
    DBEdit2->SetBounds(120, 34, 400, 21);
    SbDir1 = new TButton(dados, QStringLiteral("..."));
    SbDir1->SetName(QStringLiteral("SbDir1"));
    SbDir1->SetBounds(524, 34, 24, 21);
    rotulo("Menu Pai", 62);
    DBEditMenuCod = new TDBEdit(dados);
    DBEditMenuCod->SetName(QStringLiteral("DBEditMenuCod"));
    DBEditMenuCod->SetBounds(120, 62, 70, 21);
    DBEditMenuCod->SetMaxLength(6);
    bbMenu = new TBitBtn(dados);
    bbMenu->SetName(QStringLiteral("bbMenu"));
    bbMenu->SetHint(QStringLiteral("Listagem de Rotas"));
    bbMenu->SetBounds(192, 62, 24, 21);
    EditMenuDes = new TEdit(dados);
    EditMenuDes->SetName(QStringLiteral("EditMenuDes"));
    EditMenuDes->SetReadOnly(true);
    EditMenuDes->SetBounds(220, 62, 300, 21);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFiltros = new TTabSheet(PageControl1, QStringLiteral("Filtros"));
    TabFiltros->SetName(QStringLiteral("TabFiltros"));
    TabAtributos = new TTabSheet(PageControl1, QStringLiteral("Atributos"));
    TabAtributos->SetName(QStringLiteral("TabAtributos"));
    TabPreview = new TTabSheet(PageControl1, QStringLiteral("Pré-Visualização"));
    TabPreview->SetName(QStringLiteral("TabPreview"));

    vlParametros = new TStringGrid(TabFiltros);
    vlParametros->SetName(QStringLiteral("vlParametros"));
    vlParametros->SetColCount(2);
    vlParametros->SetTitles({QStringLiteral("Nome"), QStringLiteral("Valor")});
    vlParametros->SetBounds(4, 4, 420, 300);
    // Read-only, so filters change only through the four buttons beside the grid.
    vlParametros->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Stacks the buttons 30 pixels apart from y = 4, at 4, 34, 64 and 94.
    const std::pair<TBitBtn **, const char *> botoes[] = {
        {&bbNovo, "bbNovo"}, {&bbExcluir, "bbExcluir"}, {&bbSubir, "bbSubir"}, {&bbDescer, "bbDescer"}};
    int y = 4;
    for (const auto &[botao, nome] : botoes) {
        *botao = new TBitBtn(TabFiltros);
        (*botao)->SetName(QString::fromLatin1(nome));
        (*botao)->SetBounds(430, y, 90, 26);
        y += 30;
    }
    bbNovo->SetCaption(QStringLiteral("Novo Filtro"));
    bbExcluir->SetCaption(QStringLiteral("Remover"));
    bbSubir->SetCaption(QStringLiteral("Subir"));
    bbDescer->SetCaption(QStringLiteral("Descer"));

    sgAtributos = new TStringGrid(TabAtributos);
    sgAtributos->SetName(QStringLiteral("sgAtributos"));
    sgAtributos->SetColCount(3);
    sgAtributos->SetTitles({QStringLiteral("Nome"), QStringLiteral("Valor"), QString()});
    sgAtributos->SetColWidths(0, 50);
    sgAtributos->SetColWidths(1, 200);
    // The third column carries the "grande" marker read by the cell handlers. It has zero width
    // and is hidden, so the user never sees it.
    sgAtributos->SetColWidths(2, 0);
    sgAtributos->setColumnHidden(2, true);
    sgAtributos->SetBounds(4, 4, 300, 300);
    gbMultiLinha = new TGroupBox(TabAtributos, QStringLiteral("Texto Multi-Linha"));
    gbMultiLinha->SetName(QStringLiteral("gbMultiLinha"));
    gbMultiLinha->SetBounds(310, 4, 380, 300);
    gbMultiLinha->SetVisible(false);
    MemoMultLinha = new TMemo(gbMultiLinha);
    MemoMultLinha->SetName(QStringLiteral("MemoMultLinha"));
    MemoMultLinha->SetBounds(6, 18, 366, 274);

    PanelPreview = new TPanel(TabPreview);
    PanelPreview->SetName(QStringLiteral("PanelPreview"));
    PanelPreview->SetAlign(alClient);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    SetKeyPreview(true);
    // Ctrl+S saves only while the record is being inserted or edited. k is zeroed so FormKeyDown
    // does not also handle it, and any other key goes to FormKeyDown.
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) {
        const TDataSetState estado = m_dm ? m_dm->QRelatorio.State() : dsInactive;
        if (k == 'S' && (shift & ssCtrl) && (estado == dsInsert || estado == dsEdit)) {
            k = 0;
            tbGravarClick(s);
            return;
        }
        FormKeyDown(s, k, shift);
    };
    // The names and attributes are kept as typed, not upper-cased.
    OnKeyPress = [this](TObject *s, QChar &k) {
        QWidget *foco = QApplication::focusWidget();
        // The ancestor test also covers the cell editor, which lives inside sgAtributos.
        if (foco == DBEdit1 || foco == DBEdit2 || (foco && (foco == sgAtributos || sgAtributos->isAncestorOf(foco))))
            return;
        FormKeyPress(s, k);
    };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbExecutar->OnClick = [this](TObject *s) { tbExecutarClick(s); };
    bbNovo->OnClick = [this](TObject *) { NovoFiltro(); };
    bbExcluir->OnClick = [this](TObject *) { RemoveFiltro(); };
    bbSubir->OnClick = [this](TObject *) { SobeFiltro(); };
    bbDescer->OnClick = [this](TObject *) { DesceFiltro(); };
    SbDir1->OnClick = [this](TObject *) {
        const QString arquivo = QFileDialog::getOpenFileName(
            this, QStringLiteral("Selecione o Arquivo Jasper"), kv::PastaPrograma(),
            QStringLiteral("Arquivos Jasper (*.jasper);;Todos os Arquivos (*)"));
        // A cancelled dialog returns an empty name, which leaves the field unchanged. SbDir1 is
        // enabled only while editing, so the field can take the value.
        if (!arquivo.isEmpty())
            m_dm->QRelatorio.FieldByName(QStringLiteral("relatorioarqjasper"))->SetAsString(arquivo);
    };
    // currentCellChanged passes the new row. AtualizaListaFiltros blocks this signal while it
    // refills and then calls SelecionaFiltro itself.
    QObject::connect(vlParametros, &QTableWidget::currentCellChanged, this,
                     [this](int linha, int, int, int) { SelecionaFiltro(linha); });
    QObject::connect(sgAtributos, &QTableWidget::cellChanged, this, [this](int linha, int coluna) {
        // m_preenchendo skips the changes made by MostraAtributos and by the memo, so only a user
        // edit in the value column reaches DefineAtributo.
        if (!m_preenchendo && coluna == 1)
            DefineAtributo(linha, sgAtributos->Cells(1, linha));
    });
    QObject::connect(sgAtributos, &QTableWidget::currentCellChanged, this, [this](int linha, int coluna, int, int) {
        // The name column is not for editing; a wide text opens its memo.
        if (coluna == 0) {
            // Focus is moved to the value cell of the same row whenever the name column is
            // entered.
            sgAtributos->setCurrentCell(linha, 1);
            return;
        }
        // Opens the memo for a "grande" row with text. Because MostraAtributos writes "vazio" into
        // an empty large value, such a row opens too.
        if (linha >= 0 && sgAtributos->Cells(2, linha) == QLatin1String("grande")
            && !sgAtributos->Cells(1, linha).isEmpty()) {
            MemoMultLinha->SetText(sgAtributos->Cells(1, linha));
            gbMultiLinha->SetVisible(true);
            MemoMultLinha->setFocus();
        }
    });
    QObject::connect(MemoMultLinha, &QPlainTextEdit::textChanged, this, [this] {
        // Copies the memo into the current row's value cell while muted. The item therefore gets
        // the text only when aplicaLinhaAtual runs at save or the cell itself is edited.
        const int linha = sgAtributos->Row();
        if (linha >= 0 && gbMultiLinha->isVisible()) {
            m_preenchendo = true;
            sgAtributos->SetCells(1, linha, MemoMultLinha->Text());
            m_preenchendo = false;
            m_modificado = true;
        }
    });
}

TFormCriacaoFiltrosJasper::~TFormCriacaoFiltrosJasper()
{
    m_criador.reset();
    if (FormCriacaoFiltrosJasper == this)
        FormCriacaoFiltrosJasper = nullptr;
}

TDataSource *TFormCriacaoFiltrosJasper::CriarDataSource()
{
    // m_dm stays null until this runs, which is why the key handler and atualizaHabilitacao test
    // it.
    m_dm = new TDMRelatorio(this);
    return &m_dm->DsRelatorio;
}

void TFormCriacaoFiltrosJasper::FormCreate(TObject *Sender)
{
    // m_dm must be set by this point, because the bindings below dereference it.
    TFormCRUDDataSet::FormCreate(Sender);
    m_definicao = std::make_unique<TDadosRelatorioJasper>();
    m_criador = std::make_unique<TCriadorFiltrosJasper>(this, PanelPreview);
    DBEdit1->SetDataSource(&m_dm->DsRelatorio);
    DBEdit1->SetDataField(QStringLiteral("relatoriodes"));
    DBEdit2->SetDataSource(&m_dm->DsRelatorio);
    DBEdit2->SetDataField(QStringLiteral("relatorioarqjasper"));
    DBEditMenuCod->SetDataSource(&m_dm->DsMenuRel);
    DBEditMenuCod->SetDataField(QStringLiteral("menugrupo"));
    (new TCompCtrl(DBEdit1))->AceitarLetras();
    (new TCompCtrl(DBEdit2))->AceitarLetras();
    // Only top-level menu groups (their own parent) may hold a report.
    new TCriadorLookup(DBEditMenuCod, {EditMenuDes}, bbMenu, [](QObject *, quint8 tipo, QString &sql) {
        // Type 1 checks a typed code against top-level groups. Type 2 lists code and description
        // of groups whose description matches :0, ordered by description.
        if (tipo == 1)
            sql = QStringLiteral("select menucod from menu where menucod = menugrupo and menucod = :0");
        else if (tipo == 2)
            sql = QStringLiteral("select menucod as codigo,menudes as descricao from menu where menucod = menugrupo "
                                 "      and menudes like :0 order by menudes");
    });
    m_dm->AbreMenuRel();
    AtualizaListaFiltros();
    atualizaHabilitacao();
}

void TFormCriacaoFiltrosJasper::atualizaHabilitacao()
{
    // The filter and attribute tabs, the file button and the menu search are usable only in insert
    // or edit state.
    const TDataSetState estado = m_dm ? m_dm->QRelatorio.State() : dsInactive;
    const bool editando = estado == dsInsert || estado == dsEdit;
    TabAtributos->setEnabled(editando);
    TabFiltros->setEnabled(editando);
    SbDir1->SetEnabled(editando);
    bbMenu->SetEnabled(editando);
    // The description is filled only when the menu-relation query is open and has a row, looked up
    // from that row's group code.
    if (m_dm && m_dm->QMenuRel.Active() && !m_dm->QMenuRel.IsEmpty()) {
        const QVariant grupo = m_dm->QMenuRel.FieldByName(QStringLiteral("menugrupo"))->AsInteger();
        EditMenuDes->SetText(RetornaValor(QStringLiteral("select menudes from menu where menucod = :0"), grupo).toString());
    }
}

void TFormCriacaoFiltrosJasper::Desistir()
{
    const TDataSetState estado = m_dm->QRelatorio.State();
    // Outside insert or edit there is nothing to discard, so the action closes the form.
    if (estado != dsInsert && estado != dsEdit) {
        Close();
        return;
    }
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) != 6)
        return;
    m_dm->Cancelar();
    atualizaHabilitacao();
}

void TFormCriacaoFiltrosJasper::tbNovoClick(TObject *)
{
    m_dm->Novo();
    // A new record starts with an empty definition and no selected filter, and the list and the
    // preview are rebuilt from it.
    m_definicao = std::make_unique<TDadosRelatorioJasper>();
    m_item = nullptr;
    AtualizaListaFiltros();
    RedesenhaPreview();
    atualizaHabilitacao();
}

void TFormCriacaoFiltrosJasper::tbAlterarClick(TObject *)
{
    m_dm->Alterar();
    atualizaHabilitacao();
}

void TFormCriacaoFiltrosJasper::aplicaLinhaAtual()
{
    const int linha = sgAtributos->Row();
    // Writes the selected attribute row into the item before saving, so a value that is still only
    // in the cell, such as memo text, is saved.
    if (m_item && linha >= 0 && linha < sgAtributos->RowCount())
        DefineAtributo(linha, sgAtributos->Cells(1, linha));
    m_modificado = false;
}

void TFormCriacaoFiltrosJasper::tbGravarClick(TObject *)
{
    try {
        aplicaLinhaAtual();
        // Gravar receives the whole in-memory definition. An exception from it, or from applying
        // the row, is shown as a message and leaves tbExecutar as it was.
        m_dm->Gravar(*m_definicao);
        tbExecutar->SetEnabled(true);
        AtualizaListaFiltros();
    } catch (const std::exception &e) {
        Mensagem(QString::fromUtf8(e.what()), 4);
    }
    atualizaHabilitacao();
}

void TFormCriacaoFiltrosJasper::tbExcluirClick(TObject *)
{
    // The in-memory definition is dropped only when the deletion is confirmed and done.
    if (ExcluirComConfirmacao(&m_dm->DsRelatorio,
                              m_dm->QRelatorio.FieldByName(QStringLiteral("relatoriodes"))->AsString(),
                              QStringLiteral("o Relatório"))) {
        m_definicao = std::make_unique<TDadosRelatorioJasper>();
        m_item = nullptr;
        AtualizaListaFiltros();
        RedesenhaPreview();
    }
    atualizaHabilitacao();
}

void TFormCriacaoFiltrosJasper::tbBuscarClick(TObject *)
{
    // A cancelled search returns false and leaves the current definition untouched.
    if (!PesquisarSQL(QStringLiteral("select relatoriocod,relatoriodes,relatorioarqjasper from relatorio where "
                                     "relatoriodes like :0 order by relatoriodes"),
                      &m_dm->DsRelatorio, DBEdit1, true))
        return;
    CarregaRelatorio(m_dm->QRelatorio.FieldByName(QStringLiteral("relatoriocod"))->AsInteger());
}

void TFormCriacaoFiltrosJasper::CarregaRelatorio(int codigo)
{
    // Reopens the report only when the current row is empty or belongs to another code.
    if (m_dm->QRelatorio.IsEmpty()
        || m_dm->QRelatorio.FieldByName(QStringLiteral("relatoriocod"))->AsInteger() != codigo)
        m_dm->AbreRelatorio(codigo);
    m_dm->AbreMenuRel();
    TDMXMLRelatorio().GravaArquivoXML(codigo);
    // The new definition is loaded completely before it replaces m_definicao. If CarregaArquivo
    // throws, the old definition and selection stay in place.
    auto definicao = std::make_unique<TDadosRelatorioJasper>();
    // The file name is the menu form name plus ".xml", and it also becomes the form caption.
    definicao->Arquivo = m_dm->MenuForm() + QStringLiteral(".xml");
    definicao->CarregaArquivo(kv::ArquivoTrabalhoRelatorio(definicao->Arquivo));
    m_definicao = std::move(definicao);
    m_item = nullptr;
    AtualizaListaFiltros();
    RedesenhaPreview();
    tbExecutar->SetEnabled(true);
    atualizaHabilitacao();
}

void TFormCriacaoFiltrosJasper::tbExecutarClick(TObject *)
{
    // The run screen has no parent and is shown non-modal. It is deleted here only when building
    // its filters throws, and the exception is rethrown.
    auto *tela = new TFormFiltroJasperArquivo();
    try {
        tela->ArquivoXML = m_definicao->Arquivo;
        tela->CriaFiltros();
    } catch (...) {
        delete tela;
        throw;
    }
    tela->Show();
}

void TFormCriacaoFiltrosJasper::RedesenhaPreview()
{
    // Clears the old controls and rebuilds them from the whole definition. Only errors from
    // drawing are caught.
    m_criador->LimpaControles();
    m_criador->CriaFiltros(*m_definicao);
    try {
        m_criador->DesenhaFiltros();
    } catch (const std::exception &e) {
        // A name being typed may not make a control yet: say which.
        StatusBar1->Panels(0)->SetText(QString::fromUtf8(e.what()));
    }
}

void TFormCriacaoFiltrosJasper::AtualizaListaFiltros()
{
    SetCaption(m_definicao && !m_definicao->Arquivo.isEmpty() ? m_definicao->Arquivo
                                                              : QStringLiteral("Manutenção de Filtros de Relatórios"));
    // Remembers the selected filter by name so its row can be reselected after the refill. With
    // duplicate names, the last matching row wins.
    const QString atual = m_item ? m_item->Nome() : QString();
    // Blocked so that resizing and filling do not call SelecionaFiltro once per row; it is called
    // once at the end.
    vlParametros->blockSignals(true);
    vlParametros->SetRowCount(m_definicao ? int(m_definicao->Items.size()) : 0);
    int linhaAtual = -1;
    for (int i = 0; i < vlParametros->RowCount(); ++i) {
        const TItemRelatorioJasper *item = m_definicao->Items[size_t(i)].get();
        vlParametros->SetCells(0, i, item->Nome());
        vlParametros->SetCells(1, i, DescricaoTipoItem(item));
        if (item->Nome() == atual)
            linhaAtual = i;
    }
    if (linhaAtual >= 0)
        vlParametros->setCurrentCell(linhaAtual, 0);
    vlParametros->blockSignals(false);
    // Falls back to the grid's current row when no row has the remembered name.
    SelecionaFiltro(linhaAtual >= 0 ? linhaAtual : vlParametros->Row());
}

void TFormCriacaoFiltrosJasper::SelecionaFiltro(int linha)
{
    // The item is looked up by the row's name, so m_item follows the definition rather than the
    // row number.
    m_item = linha >= 0 && linha < vlParametros->RowCount() && m_definicao
                 ? m_definicao->LocalizaItem(vlParametros->Cells(0, linha))
                 : nullptr;
    if (m_item)
        MostraAtributos();
    bbExcluir->SetEnabled(m_item);
    // Subir is off on the first row and Descer on the last. For example, in three rows, row 2
    // allows only Subir.
    bbSubir->SetEnabled(m_item && linha > 0);
    bbDescer->SetEnabled(m_item && linha < vlParametros->RowCount() - 1);
    bbNovo->SetEnabled(true);
}

void TFormCriacaoFiltrosJasper::MostraAtributos()
{
    PageControl1->setTabText(PageControl1->indexOf(TabAtributos), QStringLiteral("Atributos - ") + m_item->Nome());
    QStringList nomes = m_item->Propriedades();
    // Nome is left out, so a filter is not renamed here. The other properties are sorted by name,
    // not kept in the class's stored order.
    nomes.removeAll(QStringLiteral("Nome"));
    nomes.sort();
    m_preenchendo = true;
    sgAtributos->SetRowCount(int(nomes.size()));
    for (int i = 0; i < nomes.size(); ++i) {
        const bool grande = propriedadeGrande(nomes[i]);
        const QString valor = m_item->LePropriedade(nomes[i]);
        sgAtributos->SetCells(0, i, nomes[i]);
        // An empty large value is shown as the word "vazio".
        sgAtributos->SetCells(1, i, grande && valor.isEmpty() ? QStringLiteral("vazio") : valor);
        sgAtributos->SetCells(2, i, grande ? QStringLiteral("grande") : QString());
        // The colour is skipped when the grid has no item object in that cell.
        if (grande)
            if (QTableWidgetItem *celula = sgAtributos->item(i, 1))
                celula->setBackground(QColor(255, 255, 225));
    }
    m_preenchendo = false;
}

void TFormCriacaoFiltrosJasper::DefineAtributo(int linha, const QString &valor)
{
    if (!m_item || linha < 0 || linha >= sgAtributos->RowCount())
        return;
    // The property name comes from column 0; DefinePropriedade raises for a name the class lacks.
    // Every accepted value redraws the preview.
    m_item->DefinePropriedade(sgAtributos->Cells(0, linha), valor);
    m_modificado = true;
    RedesenhaPreview();
}

void TFormCriacaoFiltrosJasper::NovoFiltro()
{
    TFormAddFiltroJasper dialogo(this);
    if (dialogo.ShowModal() != mrOk)
        return;
    // The dialog's OK needs a type, so the class here is one of the five it offers. The item then
    // gets its name and a starting PosX, PosY and Largura, all as text.
    TItemRelatorioJasper *item = m_definicao->AdicionaItem(dialogo.ClasseEscolhida());
    item->DefinePropriedade(QStringLiteral("Nome"), dialogo.EditNome->Text().trimmed());
    item->DefinePropriedade(QStringLiteral("PosX"), QStringLiteral("50"));
    item->DefinePropriedade(QStringLiteral("PosY"), QStringLiteral("100"));
    item->DefinePropriedade(QStringLiteral("Largura"), QStringLiteral("50"));
    m_item = item;
    filtrosMudaram();
}

void TFormCriacaoFiltrosJasper::RemoveFiltro()
{
    if (!m_item)
        return;
    const QString nome = m_item->Nome();
    if (Mensagem(QStringLiteral("Tem certeza que deseja remover o filtro: ") + nome + u'?', 16) != 6)
        return;
    // m_item is cleared before the item is removed, so no later step reads the removed item
    // through it.
    m_item = nullptr;
    m_definicao->RemoveItem(nome);
    filtrosMudaram();
}

void TFormCriacaoFiltrosJasper::SobeFiltro()
{
    moveFiltro(true);
}

void TFormCriacaoFiltrosJasper::DesceFiltro()
{
    moveFiltro(false);
}

void TFormCriacaoFiltrosJasper::moveFiltro(bool sobe)
{
    if (!m_item)
        return;
    // The item is moved by its name. filtrosMudaram then reselects it at its new row, because
    // AtualizaListaFiltros matches rows by name.
    if (sobe)
        m_definicao->SobeItem(m_item->Nome());
    else
        m_definicao->DesceItem(m_item->Nome());
    filtrosMudaram();
    vlParametros->setFocus();
}

void TFormCriacaoFiltrosJasper::filtrosMudaram()
{
    // Shared by adding, removing and moving filters: it refreshes the list, redraws the preview
    // and marks the form as modified.
    AtualizaListaFiltros();
    RedesenhaPreview();
    m_modificado = true;
}
