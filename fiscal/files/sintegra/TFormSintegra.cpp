/*
 * The Sintegra form gathers the run's options and the inventory rows, then hands both to
 * GeradorSintegra, which does the checks and writes the file. The constructor builds the widgets
 * and wires the events. FormCreate fills the options from the company's saved settings. tbNovo
 * moves the form from idle to prepared, loading the inventory snapshot when one is asked for.
 * While a run is prepared, grid edits change the rows and the shown total, and tbGerar reads the
 * options through Opcoes and runs the generator. Two flags are shared: m_pronto holds the
 * idle/prepared state, and m_enchendo stops the form's own grid writes from counting as user
 * edits.
 */
#include "fiscal/files/sintegra/TFormSintegra.h"

#include "core/EstadoBotoes.h"
#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

#include <QCoreApplication>

// Set by code outside this file; the destructor clears it only while it still points at this form,
// so it never dangles.
TFormSintegra *FormSintegra = nullptr;

using kv::fiscal::LinhaInventario;
using kv::fiscal::OpcoesSintegra;

namespace {

// Column indices of the inventory grid. cColunas comes last, so it equals the column count passed
// to SetColCount.
enum ColunaInventario { cCodigo, cRef, cDescricao, cEmbalagem, cUn, cVlUnit, cQtde, cVlItem, cColunas };

// Used for unit values, item values and the total label. GradeEditada reads the total caption back
// with LeNumeroDigitado, so this pattern and that parser must agree.
QString Moeda(const kv::Decimal &v)
{
    return v.format(u"#,##0.00");
}

} // namespace

TFormSintegra::TFormSintegra(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormSintegra"));
    SetCaption(QStringLiteral("Sintegra"));
    resize(640, 480);

    PanelTitulo = new TPanel(this, QStringLiteral("SINTEGRA [v24.02.07.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetColor(clGray);
    PanelTitulo->SetHeight(30);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    tbNovo = new TToolButton(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Novo"));
    tbGerar = new TToolButton(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Gerar"));
    tbGerar->SetHint(QStringLiteral("Gera Arquivos Sintegra"));
    ToolBar1->AddSeparator();
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbAjuda->SetHint(QStringLiteral("Conteúdo de Ajudas"));
    ToolBar1->AddSeparator();
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    tbSair->SetHint(QStringLiteral("Retorna"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFiltros = new TTabSheet(PageControl1, QStringLiteral("Filtros"));
    TabInventario = new TTabSheet(PageControl1, QStringLiteral("Inventário (Registro 74)"));
    auto *grupo = new TGroupBox(TabFiltros, QStringLiteral("Arquivo Sintegra - Validador 5.2.7"));
    grupo->SetBounds(4, 4, 620, 360);

    // These helpers create every option control as a direct child of the group, at absolute
    // positions. The loop further down shifts all of them 16 pixels lower.
    auto rotulo = [grupo](const QString &texto, int x, int y) {
        auto *l = new TLabel(grupo, texto);
        l->SetBounds(x, y, 300, 16);
        return l;
    };
    auto combo = [grupo](const char *nome, const QStringList &itens, int x, int y, int w) {
        auto *c = new TComboBox(grupo);
        c->SetName(QLatin1String(nome));
        c->SetStyle(csDropDownList);
        c->SetItems(itens);
        c->SetItemIndex(0);
        c->SetBounds(x, y, w, 22);
        return c;
    };
    auto edit = [grupo](const char *nome, int x, int y, int w) {
        auto *e = new TEdit(grupo);
        e->SetName(QLatin1String(nome));
        e->SetBounds(x, y, w, 22);
        return e;
    };
    // The month/year pair uses the same places as the Início/Fim pickers below. FormCreate shows
    // only one pair, and Opcoes takes month mode from the combo's visibility.
    LblMes = rotulo(QStringLiteral("Mês"), 8, 8);
    ComboMes = combo("ComboMes",
                     {QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                      QStringLiteral("Abril"), QStringLiteral("Maio"), QStringLiteral("Junho"), QStringLiteral("Julho"),
                      QStringLiteral("Agosto"), QStringLiteral("Setembro"), QStringLiteral("Outubro"),
                      QStringLiteral("Novembro"), QStringLiteral("Dezembro")},
                     8, 24, 120);
    LblAno = rotulo(QStringLiteral("Ano"), 136, 8);
    EditAno = edit("EditAno", 136, 24, 60);
    // Six characters let the user type a year the period check refuses, such as 12345, which is
    // outside 1900 to 9999.
    EditAno->SetMaxLength(6);
    EditAno->SetText(QStringLiteral("1900"));
    LblIni = rotulo(QStringLiteral("Início"), 8, 8);
    Dtini = new TDateTimePicker(grupo);
    Dtini->SetName(QStringLiteral("Dtini"));
    Dtini->SetBounds(8, 24, 120, 22);
    LblFim = rotulo(QStringLiteral("Fim"), 136, 8);
    Dtfim = new TDateTimePicker(grupo);
    Dtfim->SetName(QStringLiteral("Dtfim"));
    Dtfim->SetBounds(136, 24, 120, 22);
    rotulo(QStringLiteral("Espécie"), 264, 8);
    EditEspecie = edit("EditEspecie", 264, 24, 60);
    EditEspecie->SetMaxLength(6);
    ComboNat = combo("ComboNat", {QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Entrada / Saída")},
                     332, 24, 130);
    // Defaults to both entries and exits, the same as OpcoesSintegra::nat. FormCreate does not
    // load this choice, so each opening starts here.
    ComboNat->SetItemIndex(2);
    cbEnviarInv = new TCheckBox(grupo, QStringLiteral("Enviar Inventário"));
    cbEnviarInv->SetName(QStringLiteral("cbEnviarInv"));
    cbEnviarInv->SetBounds(8, 56, 160, 20);
    rotulo(QStringLiteral("Data do Inventário"), 176, 56);
    DtInventario = new TDateTimePicker(grupo);
    DtInventario->SetName(QStringLiteral("DtInventario"));
    DtInventario->SetBounds(176, 72, 120, 22);
    rotulo(QStringLiteral("Finalidade do Arquivo"), 8, 100);
    // The item index is stored, not the code: index 3 stands for code 5, as the list's texts show.
    ComboFinalidade = combo(
        "ComboFinalidade",
        {QStringLiteral("1-Normal"),
         QStringLiteral("2-Retificação total de arquivo: substituição total de informações prestadas pelo "
                        "contribuinte referentes a este período"),
         QStringLiteral("3-Retificação aditiva de arquivo: acréscimo de informação não incluída em arquivos já "
                        "apresentados"),
         QStringLiteral("5-Desfazimento: arquivo de informação referente a operações/prestações não efetivadas .")},
        8, 116, 600);
    rotulo(QStringLiteral("Código do Modelo da Nota Fiscal"), 8, 144);
    EditCodModeloNF = edit("EditCodModeloNF", 8, 160, 40);
    EditCodModeloNF->SetText(QStringLiteral("01"));
    rotulo(QStringLiteral("Código do Modelo da Nota Fiscal de Devolução"), 300, 144);
    EditCodModeloNFDev = edit("EditCodModeloNFDev", 300, 160, 40);
    EditCodModeloNFDev->SetText(QStringLiteral("01"));
    rotulo(QStringLiteral("Local do Arquivo"), 8, 188);
    EditLocal = edit("EditLocal", 8, 204, 570);
    // Read-only, so only bbLocal's directory picker or the saved settings fill the folder.
    EditLocal->SetReadOnly(true);
    EditLocal->SetColor(clInfoBk);
    bbLocal = new TButton(grupo, QStringLiteral("..."));
    bbLocal->SetName(QStringLiteral("bbLocal"));
    bbLocal->SetHint(QStringLiteral("Procurar Diretório"));
    bbLocal->SetBounds(582, 204, 24, 22);
    rotulo(QStringLiteral("Código do Convênio"), 8, 232);
    ComboConvenio = combo("ComboConvenio",
                          {QStringLiteral("1-Convênio ICMS 31/99"), QStringLiteral("2-Convênio ICMS xx/02"),
                           QStringLiteral("3-Convênio ICMS xx/04")},
                          8, 248, 300);
    rotulo(QStringLiteral("Código da identificação da natureza das operações informadas"), 8, 276);
    ComboNatureza = combo(
        "ComboNatureza",
        {QStringLiteral("1-Interestaduais somente operações sujeitas ao regime de Substituição Tributária"),
         QStringLiteral("2-Interestaduais - operações com ou sem Substituição Tributária "),
         QStringLiteral("3-Totalidade das operações do informante")},
        8, 292, 600);

    // Below the group's caption.
    for (QWidget *w : grupo->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        w->move(w->x(), w->y() + 16);
    // The group grows by the same 16 pixels the controls moved: 360 + 16 = 376.
    grupo->SetBounds(4, 4, 620, 376);

    auto *grupoInv = new TGroupBox(TabInventario, QStringLiteral("Produtos do inventário"));
    grupoInv->SetBounds(4, 4, 620, 340);
    DBGrid4 = new TStringGrid(grupoInv);
    DBGrid4->SetName(QStringLiteral("DBGrid4"));
    DBGrid4->SetBounds(8, 20, 604, 280);
    DBGrid4->SetColCount(cColunas);
    DBGrid4->SetTitles({QStringLiteral("Código"), QStringLiteral("Ref"), QStringLiteral("Descrição"),
                        QStringLiteral("Embalagem"), QStringLiteral("UN"), QStringLiteral("Valor Unit"),
                        QStringLiteral("Qtde"), QStringLiteral("Valor Total")});
    auto *l1 = new TLabel(grupoInv, QStringLiteral("Qtde. Produtos:"));
    l1->SetBounds(8, 308, 100, 16);
    lbQtde = new TLabel(grupoInv, QStringLiteral("0"));
    lbQtde->SetName(QStringLiteral("lbQtde"));
    lbQtde->SetBounds(110, 308, 80, 16);
    auto *l2 = new TLabel(grupoInv, QStringLiteral("Valor Total:"));
    l2->SetBounds(200, 308, 80, 16);
    lbValotTotal = new TLabel(grupoInv, QStringLiteral("0,00"));
    lbValotTotal->SetName(QStringLiteral("lbValotTotal"));
    lbValotTotal->SetBounds(290, 308, 120, 16);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    SetKeyPreview(true);
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGerar->OnClick = [this](TObject *s) { tbGerarClick(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    bbLocal->OnClick = [this](TObject *s) { bbLocalClick(s); };
    // cellChanged also fires when the form writes cells itself, so GradeEditada returns early
    // while m_enchendo is set.
    QObject::connect(DBGrid4, &QTableWidget::cellChanged, this, [this](int l, int c) { GradeEditada(l, c); });
    // The form starts idle: Gerar is disabled and the options can be changed.
    EstadoPronto(false);
}

TFormSintegra::~TFormSintegra()
{
    if (FormSintegra == this)
        FormSintegra = nullptr;
}

void TFormSintegra::FormCreate(TObject *)
{
    // Options that are not set here, such as nat, the inventory choice and its date, keep the
    // widget defaults.
    const OpcoesSintegra o = kv::fiscal::LeConfiguracaoSintegra(CodigoEmpresa);
    EditAno->SetText(QString::number(o.ano));
    ComboConvenio->SetItemIndex(o.convenio);
    EditLocal->SetText(o.pasta);
    EditEspecie->SetText(o.especie);
    ComboFinalidade->SetItemIndex(o.finalidade);
    ComboMes->SetItemIndex(o.mes);
    EditCodModeloNFDev->SetText(o.modeloNFDev);
    EditCodModeloNF->SetText(o.modeloNF);
    ComboNatureza->SetItemIndex(o.natureza);
    if (o.dtIni.isValid())
        Dtini->SetDateTime(o.dtIni);
    if (o.dtFim.isValid())
        Dtfim->SetDateTime(o.dtFim);
    // The inventory date defaults to the last day of the year before the range start. For a start
    // in March 2024 this gives 2023-12-31.
    DtInventario->SetDate(QDate(Dtini->Date().year() - 1, 12, 31));
    // Only FormCreate sets which pair is visible, from the saved modoMes, so this form cannot
    // switch the mode.
    for (QWidget *w : {static_cast<QWidget *>(LblMes), static_cast<QWidget *>(LblAno),
                       static_cast<QWidget *>(ComboMes), static_cast<QWidget *>(EditAno)})
        w->setVisible(o.modoMes);
    for (QWidget *w : {static_cast<QWidget *>(LblIni), static_cast<QWidget *>(LblFim),
                       static_cast<QWidget *>(Dtini), static_cast<QWidget *>(Dtfim)})
        w->setVisible(!o.modoMes);
    PageControl1->SetActivePageIndex(0);
}

OpcoesSintegra TFormSintegra::Opcoes() const
{
    OpcoesSintegra o;
    o.empresa = CodigoEmpresa;
    // isVisibleTo reads the visibility FormCreate set, even while the form itself is not shown
    // yet.
    o.modoMes = ComboMes->isVisibleTo(const_cast<TFormSintegra *>(this));
    o.mes = ComboMes->ItemIndex();
    // A year that is no whole number is no year: the period's rule refuses
    // it ("Ano inválido: …") with the run still prepared.
    int ano = 0;
    // A failed parse gives 0, which is below 1900, so PeriodoSintegra refuses it during the run.
    o.ano = kv::LeInteiroDigitado(EditAno->Text(), &ano) ? ano : 0;
    o.dtIni = Dtini->DateTime();
    o.dtFim = Dtfim->DateTime();
    o.especie = EditEspecie->Text();
    o.nat = ComboNat->ItemIndex();
    o.enviarInventario = cbEnviarInv->Checked();
    o.dataInventario = DtInventario->Date();
    o.finalidade = ComboFinalidade->ItemIndex();
    o.modeloNF = EditCodModeloNF->Text();
    o.modeloNFDev = EditCodModeloNFDev->Text();
    o.pasta = EditLocal->Text();
    o.convenio = ComboConvenio->ItemIndex();
    o.natureza = ComboNatureza->ItemIndex();
    return o;
}

// When prepared, Gerar is enabled and the listed controls are locked. Other options, such as the
// month, year, espécie and nature combos, stay editable, and Opcoes reads them at run time.
void TFormSintegra::EstadoPronto(bool pronto)
{
    m_pronto = pronto;
    tbGerar->SetEnabled(pronto);
    for (QWidget *w : {static_cast<QWidget *>(tbNovo), static_cast<QWidget *>(tbSair),
                       static_cast<QWidget *>(Dtini), static_cast<QWidget *>(Dtfim),
                       static_cast<QWidget *>(cbEnviarInv), static_cast<QWidget *>(DtInventario),
                       static_cast<QWidget *>(ComboFinalidade), static_cast<QWidget *>(bbLocal)})
        w->setEnabled(!pronto);
    // The folder field's colour shows the state: button face when prepared, info background when
    // idle.
    EditLocal->SetColor(pronto ? clBtnFace : clInfoBk);
}

void TFormSintegra::tbNovoClick(TObject *)
{
    // Unchecking the inventory box and pressing Novo leaves the list empty. The grid is then
    // cleared, and the generator gets no rows for record 74.
    m_inventario.clear();
    lbQtde->SetCaption(QStringLiteral("0"));
    lbValotTotal->SetCaption(QStringLiteral("0,00"));
    if (cbEnviarInv->Checked()) {
        const int snapshot = kv::fiscal::SnapshotInventario(CodigoEmpresa, DtInventario->Date());
        m_inventario = kv::fiscal::CarregaInventario(CodigoEmpresa, snapshot);
        // The labels show TotalizaInventario's figures rather than a sum of the loaded rows.
        // GradeEditada later adds each row's change to this shown total.
        const kv::fiscal::TotalInventario t = kv::fiscal::TotalizaInventario(CodigoEmpresa, snapshot);
        lbQtde->SetCaption(QString::number(t.produtos));
        lbValotTotal->SetCaption(Moeda(t.valor));
    }
    MostraInventario();
    EstadoPronto(true);
}

void TFormSintegra::MostraInventario()
{
    // The flag stays set while every cell is written, so none of these writes counts as an edit.
    m_enchendo = true;
    DBGrid4->SetRowCount(int(m_inventario.size()));
    for (int i = 0; i < m_inventario.size(); ++i) {
        const LinhaInventario &l = m_inventario[i];
        DBGrid4->SetCells(cCodigo, i, QString::number(l.procod));
        DBGrid4->SetCells(cRef, i, l.proref);
        DBGrid4->SetCells(cDescricao, i, l.prodes);
        DBGrid4->SetCells(cEmbalagem, i, l.uvedes);
        DBGrid4->SetCells(cUn, i, l.uveun);
        DBGrid4->SetCells(cVlUnit, i, Moeda(l.vlUnit));
        DBGrid4->SetCells(cQtde, i, l.qtde.toString());
        DBGrid4->SetCells(cVlItem, i, Moeda(l.VlItem()));
    }
    m_enchendo = false;
}

// Quantity and unit value may be edited; the total follows the edit. An
// entry that is no number restores the row's value.
void TFormSintegra::GradeEditada(int linha, int coluna)
{
    // Only quantity and unit value are editable. Other columns, rows outside the list and the
    // form's own writes are ignored.
    if (m_enchendo || linha < 0 || linha >= m_inventario.size() || (coluna != cQtde && coluna != cVlUnit))
        return;
    LinhaInventario &l = m_inventario[linha];
    // The row value before the change; the total is adjusted by the difference. Example: qtde 2
    // and vlUnit 10 give 20; typing 3 in Qtde gives 30, so the total grows by 10.
    const kv::Decimal antes = l.VlItem();
    kv::Decimal valor;
    const QString texto = DBGrid4->Cells(coluna, linha);
    // A text that is no number changes nothing: the cell shows the row's
    // figure again and the refusal says so.
    const bool numero = kv::LeNumeroDigitado(texto, &valor);
    if (numero)
        (coluna == cQtde ? l.qtde : l.vlUnit) = valor;
    // The shown total moves by the row's change, as the rows were summed
    // rounded when the grid was loaded.
    kv::Decimal total;
    // If the caption cannot be read back as a number, the total restarts from zero plus this row's
    // change.
    if (!kv::LeNumeroDigitado(lbValotTotal->Caption(), &total))
        total = kv::Decimal(0);
    total += l.VlItem() - antes;
    m_enchendo = true;
    // The three cells are rewritten under the flag. This shows the parsed value in standard form,
    // or brings the old figure back after a refused entry, without calling this method again.
    DBGrid4->SetCells(cVlUnit, linha, Moeda(l.vlUnit));
    DBGrid4->SetCells(cQtde, linha, l.qtde.toString());
    DBGrid4->SetCells(cVlItem, linha, Moeda(l.VlItem()));
    m_enchendo = false;
    lbValotTotal->SetCaption(Moeda(total));
    // An empty entry restores the old figure without any message.
    if (!numero && !texto.trimmed().isEmpty())
        Mensagem(ValorInvalidoCampo(coluna == cQtde ? QStringLiteral("Qtde") : QStringLiteral("Valor Unit")), 4);
}

QList<LinhaInventario> TFormSintegra::Inventario() const
{
    return m_inventario;
}

void TFormSintegra::tbGerarClick(TObject *)
{
    // The server clock is read before the button is disabled, and this time is given to the
    // generator as the run's moment.
    const QDateTime agora = DataHoraServidor();
    tbGerar->SetEnabled(false);
    // Handles pending events so the disabled button is painted before the run blocks the
    // interface.
    QCoreApplication::processEvents();
    // A temporary generator gets the options as they are now and the inventory rows with their
    // edits; it is destroyed when this statement ends.
    const kv::fiscal::ResultadoSintegra r = kv::fiscal::GeradorSintegra(Opcoes(), m_inventario).Executa(agora);
    if (r.ok) {
        Mensagem(r.mensagem, 8);
        // After a success the form goes back to idle, so the next file needs Novo again, which
        // reloads the inventory.
        EstadoPronto(false);
        return;
    }
    Mensagem(r.mensagem, 4);
    // A refused check keeps the prepared run; a failed run returns to idle.
    EstadoPronto(r.arquivo.isEmpty());
}

// Esc closes an idle form; a prepared run is abandoned only on Yes.
void TFormSintegra::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // Every other key goes on as usual. Esc is cleared so no other handler acts on it.
    if (Key != VK_ESCAPE)
        return;
    Key = 0;
    if (!m_pronto)
        Close();
    else if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
        EstadoPronto(false);
}

void TFormSintegra::tbSairClick(TObject *)
{
    Close();
}

void TFormSintegra::bbLocalClick(TObject *)
{
    // The chosen folder is written into the read-only EditLocal; Opcoes reads it from there as the
    // output folder.
    EscolheDiretorio(EditLocal);
}

void TFormSintegra::FormClose(TObject *, TCloseAction &Action)
{
    // caFree destroys the form after closing, and the destructor then clears FormSintegra.
    RegistraFormFechado(this);
    Action = caFree;
}
