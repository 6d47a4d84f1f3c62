/*
 * Builds the service sheet screen: header fields on a Cadastro tab and an item list on an Itens
 * tab. m_ficha holds the record shown and m_itens its items. mostra copies both into the widgets,
 * and tbGravarClick copies the widgets back into a copy, which is checked by ConfereFicha and
 * written by GravaFicha before the record is reloaded with Carrega. m_estado drives the button
 * states: tbNovoClick sets 1, tbAlterarClick sets 2, and saving, loading or abandoning a new
 * record set 0.
 */
#include "commercial/visits/TFormFichaAtendimento.h"

#include "commercial/visits/FormFiltroVisitas.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorSQL.h"
#include "core/TRelatorioJasper.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/RegistroTelas.h"

// Global handle, cleared by the destructor only while it still points at this form.
TFormFichaAtendimento *FormFichaAtendimento = nullptr;

namespace {

// Label at the position given, with the edit 18 pixels below it, 22 pixels high.
TEdit *campo(QWidget *pai, const char *nome, const char *rotulo, int x, int y, int largura)
{
    kv::RotuloEm(pai, rotulo, x, y);
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 18, largura, 22);
    return e;
}

// Empty or non-numeric text gives 0, because QString::toInt returns 0 on failure; mostra shows
// such a 0 as an empty field again.
int inteiro(const TEdit *e)
{
    return e->Text().trimmed().toInt();
}

} // namespace

TFormFichaAtendimento::TFormFichaAtendimento(QWidget *parent) : TFormBase(parent)
{
    using namespace kv;
    SetName(QStringLiteral("FormFichaAtendimento"));
    SetCaption(QStringLiteral("Ficha de Atendimento"));
    SetKeyPreview(true);
    resize(900, 600);
    PainelTituloEm(this, QStringLiteral("FICHA DE ATENDIMENTO [v24.09.06.01]"));
    ToolBar1 = BarraPadrao(this, {}, 80, 36);
    tbNovo = new TToolButton(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Novo"));
    tbAlterar = new TToolButton(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"));
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    tbExcluir = new TToolButton(ToolBar1, QStringLiteral("tbExcluir"), QStringLiteral("&Excluir"));
    tbBuscar = new TToolButton(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"));
    tbAtualizar = new TToolButton(ToolBar1, QStringLiteral("tbAtualizar"), QStringLiteral("&Atualizar"));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetHeight(24);
    PanelCodigo->SetAlign(alTop);
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabCadastro = new TTabSheet(PageControl1, QStringLiteral("Cadastro"));
    TabItens = new TTabSheet(PageControl1, QStringLiteral("Itens"));

    QWidget *c = TabCadastro;
    RotuloEm(c, "Dt. Lançamento", 8, 8);
    dtLanc = DataEm(c, "dtLanc", 8, 26);
    // The launch date cannot be edited; it comes from tbNovoClick or from the fadtlanc column in
    // Carrega.
    dtLanc->SetEnabled(false);
    DBEdit9 = campo(c, "DBEdit9", "Protocolo", 140, 8, 160);
    DBEdit9->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    // Shared by the client and final-consumer fields: the lookup by code reads any party, while
    // the search lists only parties that are also clients.
    const QString clientePorCodigo = QStringLiteral("select pardes from par where parcod =:0 ");
    const QString clienteBusca = QStringLiteral("select parcod,pardes as Descrição from par join cli on cliparcod = "
                                                "parcod where cast(pardes as varchar(254)) like :0 order by pardes");
    DBEditCliparcod = CodigoComSQL(c, "DBEditCliparcod", "Cliente", 8, 56, clientePorCodigo, clienteBusca);
    // Both "+" buttons open the TFormCli screen through the screen registry.
    sbCli = new TSpeedButton(c);
    sbCli->SetName(QStringLiteral("sbCli"));
    sbCli->SetCaption(QStringLiteral("+"));
    sbCli->SetBounds(440, 74, 24, 22);
    DBEditCFiparcod = CodigoComSQL(c, "DBEditCFiparcod", "Consumidor Final", 8, 104, clientePorCodigo, clienteBusca);
    SpeedButton1 = new TSpeedButton(c);
    SpeedButton1->SetName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetCaption(QStringLiteral("+"));
    SpeedButton1->SetBounds(440, 122, 24, 22);
    DBEdit6 = campo(c, "DBEdit6", "NFe / NFCe", 8, 152, 100);
    DBEdit7 = campo(c, "DBEdit7", "Serie", 116, 152, 50);
    DBEdit8 = campo(c, "DBEdit8", "Reclamante", 176, 152, 300);
    DBEdit10 = campo(c, "DBEdit10", "Canal de Atendimento", 8, 200, 200);
    DBEditDepeCod = CodigoComSQL(c, "DBEditDepeCod", "Departamento Responsável", 8, 248,
                           QStringLiteral("select depedes from depe where depecod =:0 "),
                           QStringLiteral("select depecod,depedes as Descrição from depe where cast(depedes as "
                                          "varchar(254)) like :0 order by depedes"));
    RotuloEm(c, "Dt. Encaminhamento", 480, 248);
    dtEncaminhamento = DataEm(c, "dtEncaminhamento", 480, 266);
    DBCBFinalizado = CaixaEm(c, "DBCBFinalizado", "Finalizado", 8, 304, 100);
    RotuloEm(c, "Dt. Fechamento", 120, 296);
    dtFinalizado = DataEm(c, "dtFinalizado", 120, 314);
    // Read-only status: mostra picks Encerrada for status "FA" and Aberta for anything else.
    DBRadioGroup1 = EscolhaEm(c, "DBRadioGroup1", "Status", {QStringLiteral("Aberta"), QStringLiteral("Encerrada")}, -1,
                              260, 296, 200, 2);
    DBRadioGroup1->SetEnabled(false);
    DBEdit1 = campo(c, "DBEdit1", "URL dos Documentos", 8, 350, 600);

    QWidget *t = TabItens;
    // tipo 1 reads the description by code; tipo 2 searches only products with a stock row for the
    // current company (CodigoEmpresa is written into the SQL as a number) and estdispven='S'.
    EditProCod = CodigoComLookup(t, "EditProCod", "Produto", 8, 8,
                                 [](QObject *, quint8 tipo, QString &sql) {
                                     if (tipo == 1)
                                         sql = QStringLiteral("select prodes from pro where procod =:0 ");
                                     else if (tipo == 2)
                                         sql = QStringLiteral("select procod,prodes as Descrição from pro join est on "
                                                              "estprocod = procod and estempparcod = ")
                                               + QString::number(CodigoEmpresa)
                                               + QStringLiteral(" where estdispven = 'S' and cast(prodes as "
                                                                "varchar(254)) like :0 order by prodes");
                                 })
                     .codigo;
    // Looks up the description edit the lookup created under the name "EditProCodDes"; if none is
    // found, a hidden edit is created so later SetText calls still have a target.
    EditProDes = findChild<TEdit *>(QStringLiteral("EditProCodDes"));
    if (!EditProDes) {
        EditProDes = new TEdit(t);
        EditProDes->setVisible(false);
    }
    EditVlVenda = campo(t, "EditVlVenda", "Vl.Venda", 480, 8, 100);
    EditVlVenda->OnKeyPress = [this](TObject *, QChar &k) { FiltraValor(k, EditVlVenda->Text(), false, false); };
    EditDefeito = campo(t, "EditDefeito", "Defeito", 8, 56, 570);
    RotuloEm(t, "Informações adicionais", 8, 104);
    MemoInfoAdicional = new TMemo(t);
    MemoInfoAdicional->SetName(QStringLiteral("MemoInfoAdicional"));
    MemoInfoAdicional->SetBounds(8, 122, 570, 50);
    // Enter in the memo is swallowed and adds the item, so Enter cannot start a new line there.
    MemoInfoAdicional->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            EntraItem();
        }
    };
    // The item grid has five columns; its row count is set by mostraItens.
    DBGrid2 = new TStringGrid(t);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetBounds(8, 180, 860, 250);
    DBGrid2->SetColCount(5);
    DBGrid2->setHorizontalHeaderLabels({QStringLiteral("Cod"), QStringLiteral("Produto"), QStringLiteral("Vl.Venda"),
                                        QStringLiteral("Defeito"), QStringLiteral("Inf.Adicionais")});
    DBGrid2->OnDblClick = [this](TObject *) { DBGrid2DblClick(); };
    RotuloEm(t, "Vl. Total ", 600, 440);
    EditTotal = new TEdit(t);
    EditTotal->SetName(QStringLiteral("EditTotal"));
    EditTotal->SetBounds(680, 436, 120, 22);
    EditTotal->SetReadOnly(true);

    // Ignored outside editing. Checking stamps the closing date with the server's time and
    // disables the box, so it cannot be unchecked during this edit; unchecking only disables the
    // date.
    DBCBFinalizado->OnClick = [this](TObject *) {
        if (!Editando())
            return;
        if (DBCBFinalizado->Checked()) {
            dtFinalizado->SetEnabled(true);
            dtFinalizado->SetDateTime(DataHoraServidor());
            DBCBFinalizado->SetEnabled(false);
        } else
            dtFinalizado->SetEnabled(false);
    };
    sbCli->OnClick = [](TObject *) { MostraTela(QStringLiteral("TFormCli")); };
    SpeedButton1->OnClick = sbCli->OnClick;
    tbNovo->OnClick = [this](TObject *) { tbNovoClick(); };
    tbAlterar->OnClick = [this](TObject *) { tbAlterarClick(); };
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    tbExcluir->OnClick = [this](TObject *) { tbExcluirClick(); };
    tbBuscar->OnClick = [this](TObject *) { tbBuscarClick(); };
    tbImprimir->OnClick = [this](TObject *) { tbImprimirClick(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // Escape is cleared before Esc runs so FormKeyDown never sees it; every other key goes to
    // FormKeyDown.
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) {
        if (k == VK_ESCAPE) {
            k = 0;
            Esc();
        } else
            FormKeyDown(s, k, shift);
    };
    // Shows the empty record once, so the buttons start in the no-record state.
    mostra();
}

TFormFichaAtendimento::~TFormFichaAtendimento()
{
    if (FormFichaAtendimento == this)
        FormFichaAtendimento = nullptr;
}

// A record exists when codigo > 0; Alterar, Excluir and Imprimir need one and no editing. While
// browsing, the check box may still be enabled, but its click handler returns early when not
// editing.
void TFormFichaAtendimento::mostraEstado()
{
    const bool editando = Editando();
    const bool registro = m_ficha.codigo > 0;
    tbNovo->SetEnabled(!editando);
    tbAtualizar->SetEnabled(!editando);
    tbBuscar->SetEnabled(!editando);
    tbGravar->SetEnabled(editando);
    tbAlterar->SetEnabled(!editando && registro);
    tbExcluir->SetEnabled(!editando && registro);
    tbImprimir->SetEnabled(!editando && registro);
    for (TEdit *e : {DBEditCliparcod, DBEditCFiparcod, DBEditDepeCod, EditProCod})
        e->SetEnabled(editando);
    // A finalised record cannot be reopened here.
    if (m_estado == 1) {
        DBCBFinalizado->SetEnabled(true);
        dtFinalizado->SetEnabled(false);
    } else {
        DBCBFinalizado->SetEnabled(!DBCBFinalizado->Checked());
        dtFinalizado->SetEnabled(DBCBFinalizado->Checked());
    }
}

// Codes of 0 or less show as empty fields.
void TFormFichaAtendimento::mostra()
{
    PanelCodigo->SetCaption(m_ficha.codigo > 0 ? QStringLiteral(" Código => ") + QString::number(m_ficha.codigo)
                                               : QString());
    DBEdit9->SetText(m_ficha.protocolo);
    DBEditCliparcod->SetText(m_ficha.cliente > 0 ? QString::number(m_ficha.cliente) : QString());
    DBEditCFiparcod->SetText(m_ficha.consumidor > 0 ? QString::number(m_ficha.consumidor) : QString());
    DBEdit6->SetText(m_ficha.nota);
    DBEdit7->SetText(m_ficha.serie);
    DBEdit8->SetText(m_ficha.reclamante);
    DBEdit10->SetText(m_ficha.canal);
    DBEditDepeCod->SetText(m_ficha.departamento > 0 ? QString::number(m_ficha.departamento) : QString());
    // An invalid date leaves the picker on whatever it showed before.
    if (m_ficha.encaminhamento.isValid())
        dtEncaminhamento->SetDate(m_ficha.encaminhamento);
    DBCBFinalizado->SetChecked(m_ficha.finalizado);
    // The closed record shows the closing date it was saved with.
    if (m_ficha.fechamento.isValid())
        dtFinalizado->SetDate(m_ficha.fechamento);
    DBRadioGroup1->SetItemIndex(m_ficha.status == QLatin1String("FA") ? 1 : 0);
    DBEdit1->SetText(m_ficha.url);
    mostraItens();
    mostraEstado();
}

// Cells show values through toBr(2), while the total uses the "#0.00" format.
void TFormFichaAtendimento::mostraItens()
{
    const auto &itens = m_itens.Itens();
    DBGrid2->SetRowCount(int(itens.size()));
    for (int i = 0; i < int(itens.size()); ++i) {
        DBGrid2->SetCells(0, i, QString::number(itens[i].produto));
        DBGrid2->SetCells(1, i, itens[i].descricao);
        DBGrid2->SetCells(2, i, itens[i].valor.toBr(2));
        DBGrid2->SetCells(3, i, itens[i].defeito);
        DBGrid2->SetCells(4, i, itens[i].observacao);
    }
    EditTotal->SetText(m_itens.Total().format(u"#0.00"));
}

// Clears record and items and sets all three pickers to the workstation's current time, not the
// server's, before entering the new-record state.
void TFormFichaAtendimento::tbNovoClick()
{
    PageControl1->SetActivePage(TabCadastro);
    m_ficha = {};
    m_itens = {};
    const QDateTime agora = QDateTime::currentDateTime();
    for (TDateTimePicker *d : {dtLanc, dtEncaminhamento, dtFinalizado})
        d->SetDateTime(agora);
    m_estado = 1;
    mostra();
}

// Altering needs a stored record.
void TFormFichaAtendimento::tbAlterarClick()
{
    if (m_ficha.codigo <= 0)
        return;
    m_estado = 2;
    mostraEstado();
}

// Checks product, value presence, numeric value and defect in that order, stopping at the first
// one missing with a message and focus on that field. The item itself is built inside ComAviso, so
// a failing conversion or description query is reported and the entry fields keep their text.
void TFormFichaAtendimento::EntraItem()
{
    if (!Editando())
        return;
    if (EditProCod->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o produto"), 4);
        EditProCod->setFocus();
        return;
    }
    if (EditVlVenda->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o valor do produto"), 4);
        EditVlVenda->setFocus();
        return;
    }
    if (!kv::TextoNumerico(EditVlVenda->Text())) {
        Mensagem(ValorInvalidoCampo(QStringLiteral("Vl.Venda")), 4);
        EditVlVenda->setFocus();
        return;
    }
    if (EditDefeito->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o defeito do produto"), 4);
        EditDefeito->setFocus();
        return;
    }
    kv::ComAviso([this] {
        const int produto = StrToInt(EditProCod->Text().trimmed());
        const QString descricao =
            RetornaValor(QStringLiteral("select prodes from pro where procod =:0 "), produto).toString();
        m_itens.Entra({produto, descricao, TextoParaValor(EditVlVenda->Text()), EditDefeito->Text(),
                       MemoInfoAdicional->Text()});
        mostraItens();
        for (TEdit *e : {EditProCod, EditProDes, EditVlVenda, EditDefeito})
            e->SetText(QString());
        MemoInfoAdicional->SetText(QString());
        EditProCod->setFocus();
    });
}

// Rows outside the item list are ignored. The row's product, defect and notes go into the entry
// fields before RegistroExistente asks what to do.
void TFormFichaAtendimento::DBGrid2DblClick()
{
    if (!Editando() || DBGrid2->Row() < 0 || DBGrid2->Row() >= int(m_itens.Itens().size()))
        return;
    // A copy, because Remove below changes the list it came from.
    const kv::ItemFicha i = m_itens.Itens()[size_t(DBGrid2->Row())];
    EditProCod->SetText(QString::number(i.produto));
    EditDefeito->SetText(i.defeito);
    MemoInfoAdicional->SetText(i.observacao);
    const QString escolha = RegistroExistente();
    // Alterar fills the description and the value formatted "#,##0.00" and leaves the fields
    // filled for a new entry.
    if (escolha == QLatin1String("mrAlterar")) {
        EditProDes->SetText(i.descricao);
        EditVlVenda->SetText(i.valor.format(u"#,##0.00"));
        EditDefeito->setFocus();
        EditDefeito->selectAll();
        return;
    }
    // Removal is by product code, not by grid row.
    if (escolha == QLatin1String("mrExcluir")) {
        m_itens.Remove(i.produto);
        mostraItens();
    }
    for (TEdit *e : {EditProCod, EditProDes, EditVlVenda, EditDefeito})
        e->SetText(QString());
    MemoInfoAdicional->SetText(QString());
}

// Outside editing Escape closes the form; while editing it asks for confirmation first.
void TFormFichaAtendimento::Esc()
{
    if (!Editando()) {
        Close();
        return;
    }
    if (!kv::confirmaDesistencia())
        return;
    // The stored record again, or an empty screen for a new one.
    if (m_ficha.codigo > 0)
        Carrega(m_ficha.codigo);
    else {
        m_ficha = {};
        m_itens = {};
        m_estado = 0;
        mostra();
    }
}

// The widgets go into a copy of m_ficha, so a refused or failing save leaves m_ficha and the
// editing state untouched.
void TFormFichaAtendimento::tbGravarClick()
{
    if (!Editando())
        return;
    kv::Ficha f = m_ficha;
    f.protocolo = DBEdit9->Text();
    f.cliente = inteiro(DBEditCliparcod);
    f.consumidor = inteiro(DBEditCFiparcod);
    f.nota = DBEdit6->Text();
    f.serie = DBEdit7->Text();
    f.reclamante = DBEdit8->Text();
    f.canal = DBEdit10->Text();
    f.departamento = inteiro(DBEditDepeCod);
    f.encaminhamento = dtEncaminhamento->Date();
    f.finalizado = DBCBFinalizado->Checked();
    // Without Finalizado the closing date is stored as an invalid QDate, not the picker's date.
    f.fechamento = f.finalizado ? dtFinalizado->Date() : QDate();
    f.url = DBEdit1->Text();
    kv::ComAviso([&] {
        // An empty text from ConfereFicha means the record may be saved; anything else is shown
        // and stops the save.
        const QString recusa = kv::ConfereFicha(f, m_itens);
        if (!recusa.isEmpty()) {
            Mensagem(recusa, 4);
            return;
        }
        kv::GravaFicha(f, m_itens, CodigoEmpresa, CodigoUsuario);
        m_estado = 0;
        // On success the record is reloaded with f.codigo, so the screen shows what was stored.
        Carrega(f.codigo);
    });
}

// CarregaFicha fills m_itens and returns the header; the launch date is read separately from fa.
void TFormFichaAtendimento::Carrega(int codigo)
{
    m_ficha = kv::CarregaFicha(codigo, m_itens);
    m_estado = 0;
    dtLanc->SetDateTime(RetornaValor(QStringLiteral("select fadtlanc from fa where facod=:0"), codigo).toDateTime());
    mostra();
}

// Deletion needs browsing mode, a stored record and a Yes to the confirmation that names the
// protocol.
void TFormFichaAtendimento::tbExcluirClick()
{
    if (Editando() || m_ficha.codigo <= 0
        || Mensagem(QStringLiteral("tem certeza que deseja excluir o Protocolo\r\n\"") + m_ficha.protocolo
                        + QStringLiteral("\"?"),
                    1)
               != mrYes)
        return;
    // The screen is emptied only when ComAviso reports success; after a failure the record stays
    // on screen.
    if (kv::ComAviso([this] { kv::ExcluiFicha(m_ficha.codigo); })) {
        m_ficha = {};
        m_itens = {};
        mostra();
    }
}

void TFormFichaAtendimento::tbBuscarClick()
{
    // The chosen row reloads the record's key query; records of every
    // company are found.
    TQuery chave;
    chave.SetDatabase(vuzov);
    chave.SQL.SetText(QStringLiteral("select facod from fa where facod=:0"));
    // The query and data source are locals, so only the key read from them outlives this method.
    TDataSource fonte;
    fonte.SetDataSet(&chave);
    if (Pesquisa(kv::BuscaFichas(), &fonte, DBEdit9, false) && chave.Active() && !chave.IsEmpty())
        Carrega(chave.Fields()[0]->AsInteger());
}

// Only a stored record is printed, with its code passed as P_FACOD; a failing report is reported
// by ComAviso.
void TFormFichaAtendimento::tbImprimirClick()
{
    if (m_ficha.codigo <= 0)
        return;
    TRelatorioVisualizador relatorio(QStringLiteral("th_ficha_atendimento"));
    relatorio.AdicionaParametroInteiro(QStringLiteral("P_FACOD"), m_ficha.codigo);
    kv::ComAviso([&] { relatorio.Executa(0); });
}
