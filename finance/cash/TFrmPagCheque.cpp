/*
 * Lists a creditor's open payables in QueryDoc, lets the user mark rows, and pays the marked rows
 * with one own cheque. The marks live only in the cached "check" column, and TotalMarcado follows
 * them. Two fields hold the state: Cheque and Inserindo. tbSelecionarClick starts a new cheque and
 * sets Inserindo, which enables Gravar and marking. tbGravarClick checks the cheque against the
 * marked sum and hands it to GravaPagamentoCheque, then clears everything. tbBuscarClick loads a
 * stored cheque with Inserindo false, and only that state enables the two print buttons.
 */
#include "finance/cash/TFrmPagCheque.h"

#include "core/CabecalhoEmpresa.h"
#include "core/ComponentesDiversos.h"
#include "core/GanchosImpressao.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TGridCustomizado.h"
#include "core/ValidarCampo.h"
#include "finance/cash/ImpressaoCheque.h"
#include "finance/cash/PainelCheque.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QDateTime>

#include <optional>

// Points at the open form; the destructor clears it only when it still refers to that instance.
TFrmPagCheque *FrmPagCheque = nullptr;

namespace {

// The payables that may still be paid: not replaced, written off, deleted
// or awaiting a cheque's clearance, and without a write-off date.
const char *const kDocumentosAbertos =
    "select distinct(doccod),cast('' as char(1)) as check, docempparcod,doctipo,docsta, docdvenc,doctccod, tcdes "
    ",docv,docdesc,docjuros, docnum,docbancod,docag,doccc,docdevparcod,docdlan,docdsta,docfunparcod, docrcaparcod,"
    "docdescb,docjurosb,doc_cart_codigo,doc_d_competencia,doc_notafiscal, pardes, docobs from doc join par on "
    "docdevparcod=parcod join tc on doctccod=tccod where doctipo in ('CPF','CPO') and docdbai is null and docsta "
    "not in ('RN','EX','AC') and not f_doc_baixado(docsta)";

// Formats with two decimals and at least one integer digit; used to refill Valor and Juros.
QString valorCurto(const kv::Decimal &v)
{
    return v.format(u"#0.00");
}

// A row counts as marked only when "check" is exactly "X". The listing query fills the column with
// an empty char(1), so every row arrives unmarked.
bool marcado(TDataSet &q)
{
    return q.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
}

// Edit and Post write into the cached updates only, because QueryDoc has cached updates on; the
// doc table is not touched.
void marca(TDataSet &q, bool sim)
{
    q.Edit();
    q.FieldByName(QStringLiteral("check"))->SetAsString(sim ? QStringLiteral("X") : QStringLiteral(" "));
    q.Post();
}

} // namespace

// Builds the filter box, the shared cheque panel and the print controls, then wires each event to
// its handler. Inserindo starts false and Cheque empty, so the final estadoBotoes leaves Gravar
// and both print buttons disabled.
TFrmPagCheque::TFrmPagCheque(QWidget *parent) : TFormBase(parent)
{
    using namespace kv;
    SetName(QStringLiteral("FrmPagCheque"));
    SetCaption(QStringLiteral("Pagamento com Cheque"));
    SetKeyPreview(true);
    Escolhe = &EscolheLinhaBusca;
    PainelTituloEm(this, QStringLiteral("PAGAMENTO COM CHEQUE [v17.12.08.01]"));
    ToolBar1 = BarraPadrao(this, {}, 72, 36);
    tbGravar = BotaoPadrao(ToolBar1, "tbGravar");
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbBuscar = BotaoPadrao(ToolBar1, "tbBuscar");
    tbAjuda = BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = BotaoPadrao(ToolBar1, "tbSair");

    auto *filtro = new TGroupBox(this, QStringLiteral("Filtro"));
    filtro->SetName(QStringLiteral("GroupFiltro"));
    filtro->setGeometry(0, 70, 1000, 70);
    const CodigoBusca dev = CodigoComBusca(filtro, "EditDev", "Parceiro", 8, 16);
    EditDev = dev.codigo, EditDevDes = dev.descricao, bbDev = dev.botao;
    bbDev->SetName(QStringLiteral("bbDev"));
    LookupDev = new TCriadorLookup(
        EditDev, {EditDevDes}, bbDev,
        ProvedorSQL(QStringLiteral("select pardes as Descrição from par where parcod=:0"),
                    QStringLiteral("select parcod as Código,pardes as Descrição from par where pardes like :0 order "
                                   "by Descrição;")));
    RotuloEm(filtro, "Vencimento", 430, 16);
    dti = DataEm(filtro, "dti", 430, 32);
    dtf = DataEm(filtro, "dtf", 560, 32);
    ChkQdata = CaixaEm(filtro, "ChkQdata", "Qualquer Data", 690, 34, 120);
    RotuloEm(filtro, "Data de Lançamento", 830, 16);
    dtLan = DataEm(filtro, "dtLan", 830, 32);
    // Only shows the launch time; FormShow and tbSelecionarClick set it to server time.
    dtLan->setEnabled(false);

    QueryDoc.SetName(QStringLiteral("QueryDoc"));
    QueryDoc.SetDatabase(vuzov);
    // The marks live only on the screen.
    QueryDoc.SetCachedUpdates(true);
    // Aborting insert and delete keeps the grid from adding or removing rows, so the list is
    // exactly what the query returned.
    QueryDoc.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryDoc.BeforeDelete = [](TDataSet *) { Abort(); };
    DsDoc.SetDataSet(&QueryDoc);
    // The panel owns the grid and the cheque edits; the members assigned below are only aliases
    // into it.
    Painel = CriaPainelCheque(this, &DsDoc, true, 144);
    DBGrid1 = Painel.grade, StatusBar1 = Painel.barra;
    EditCxCod = Painel.EditCxCod, EditCxDes = Painel.EditCxDes, bbCx = Painel.bbCx, EditValor = Painel.EditValor,
    EditJuros = Painel.EditJuros, EditNCheque = Painel.EditNCheque, EditAg = Painel.EditAg, EditCC = Painel.EditCC,
    EditEmitente = Painel.EditEmitente, EditNominal = Painel.EditNominal, LookupCx = Painel.lookupCx;
    DBGrid1->OnDblClick = [this](TObject *) { MarcaDocumento(); };
    // Space toggles the row like a double click; clearing k keeps the grid from also handling the
    // key.
    DBGrid1->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char(' ')) {
            k = QChar();
            MarcaDocumento();
        }
    };
    DBGrid1->OnTitleClick = [this](TColumn *c) { TituloClick(c); };
    (new TCompCtrl(EditJuros))->AceitarNumeros();
    EditValor->OnExit = [this](TObject *) { ValorExit(); };
    EditJuros->OnExit = [this](TObject *) { JurosExit(); };

    sbImprimirCheque = new TBitBtn(this);
    sbImprimirCheque->SetName(QStringLiteral("sbImprimirCheque"));
    sbImprimirCheque->SetCaption(QStringLiteral("&Imprimir Cheque"));
    sbImprimirCheque->SetBounds(8, 546, 150, 28);
    sbCopia = new TBitBtn(this);
    sbCopia->SetName(QStringLiteral("sbCopia"));
    sbCopia->SetCaption(QStringLiteral("&Imprimir Cópia de Cheque"));
    sbCopia->SetBounds(166, 546, 190, 28);
    TipoImpressao = EscolhaEm(this, "TipoImpressao", "Tipo de Impressão", {"Sem logo marca", "Com logo marca"}, 0,
                              370, 538, 300, 2);
    resize(1000, 600);

    QCheque.SetName(QStringLiteral("QCheque"));
    QCheque.SetDatabase(vuzov);
    QCheque.SQL.SetText(QStringLiteral("select  cheq_id , cheq_dlanc,  cheq_funparcod ,cast( cheq_numero as integer) "
                                       "as cheq_numero , cheq_valor , cheq_ban_id , cheq_agencia , cheq_ccorr, "
                                       "cheq_emitente , cheq_nominal , cheq_juros from cheque where cheq_id=:0"));
    QCopiaCheque.SetName(QStringLiteral("QCopiaCheque"));
    QCopiaCheque.SetDatabase(vuzov);

    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    tbSelecionar->OnClick = [this](TObject *) { tbSelecionarClick(); };
    tbBuscar->OnClick = [this](TObject *) { tbBuscarClick(); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(61); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    sbImprimirCheque->OnClick = [this](TObject *) { sbImprimirChequeClick(); };
    sbCopia->OnClick = [this](TObject *) { sbCopiaClick(); };
    // A creditor typed and left lists its documents at once.
    EditDev->OnExit = [this](TObject *s) {
        // Only a changed code runs the lookup and relists. Tabbing through the field keeps the
        // current list and its marks.
        if (!LookupDev->CodigoAlterado())
            return;
        LookupDev->EditExit(s);
        tbSelecionarClick();
    };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Escape during a new cheque asks before dropping it. Any other key, and Escape outside entry,
    // goes to TeclaForm.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_ESCAPE && Inserindo) {
            k = 0;
            // On answer 6 the unsaved cheque is dropped. The list stays on screen, but Gravar goes
            // off, so MarcaDocumento and the title click no longer change marks.
            if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 1) == 6) {
                Cheque.reset();
                Inserindo = false;
                estadoBotoes();
            }
            return;
        }
        TeclaForm(nullptr, k, nullptr, this);
    };
    // Closing is questioned only while a cheque is being entered. Answer 6 tries to save and lets
    // the form close only if the save cleared Inserindo, so a refused or failed save keeps it
    // open. Answer 7 closes without saving; any other answer cancels the close.
    OnCloseQuery = [this](TObject *, bool &pode) {
        if (!Inserindo)
            return;
        switch (Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2)) {
        case 6:
            tbGravarClick();
            pode = !Inserindo;
            break;
        case 7:
            break;
        default:
            pode = false;
        }
    };
    estadoBotoes();
}

TFrmPagCheque::~TFrmPagCheque()
{
    if (FrmPagCheque == this)
        FrmPagCheque = nullptr;
}

// Each show resets the three dates to server time and the marked total to zero.
void TFrmPagCheque::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, nullptr);
    const QDateTime agora = DataHoraServidor();
    for (TDateTimePicker *d : {dti, dtf, dtLan})
        d->SetDateTime(agora);
    TotalMarcado = kv::Decimal();
    mostraTotal();
}

void TFrmPagCheque::mostraTotal()
{
    Painel.MostraTotal(TotalMarcado.format(u"##,#00.00"));
}

// Gravar is on exactly while entering. The prints need a stored cheque, that is Cheque set with
// Inserindo false, the state after Buscar. A successful payment resets Cheque, so the prints stay
// off afterwards.
void TFrmPagCheque::estadoBotoes()
{
    tbGravar->SetEnabled(Inserindo);
    const bool impresso = !Inserindo && Cheque.has_value();
    sbImprimirCheque->setEnabled(impresso);
    sbCopia->setEnabled(impresso);
}

// Builds the open-payables query with its parameters collected in valores and opens it. Only when
// that succeeds does it start a new cheque: zero total, blank mark header, cleared panel, Gravar
// on.
void TFrmPagCheque::tbSelecionarClick()
{
    const QDateTime agora = DataHoraServidor();
    dtLan->SetDateTime(agora);
    QString sql = QString::fromUtf8(kDocumentosAbertos);
    QVariantList valores;
    // A code that is no whole number is refused, never searched.
    if (const std::optional<int> devedor = kv::InteiroDoCampo(EditDev->Text(), QStringLiteral("Parceiro")))
        sql += QStringLiteral(" and docdevparcod=") + kv::ParametroSQL(valores, *devedor);
    // Unless "Qualquer Data" is checked, the due date must fall between dti and dtf with both ends
    // included, as SQL between does.
    if (!ChkQdata->Checked()) {
        sql += QStringLiteral(" and (docdvenc between ") + kv::ParametroSQL(valores, dti->Date());
        sql += QStringLiteral(" and ") + kv::ParametroSQL(valores, dtf->Date()) + QStringLiteral(")");
    }
    // On a false result the method stops before the total, the cheque or the buttons change.
    if (!kv::ComAviso([&] { kv::AbreComValores(QueryDoc, sql + QStringLiteral(" order by doccod"), valores); }))
        return;
    TotalMarcado = kv::Decimal();
    mostraTotal();
    // A blank mark-column title tells TituloClick that the next click marks every row.
    DBGrid1->Columns(0)->Title()->SetCaption(QStringLiteral(" "));
    // The new cheque takes the same server time shown in dtLan and the logged user.
    kv::ChequeProprio novo;
    novo.lancamento = agora;
    novo.funcionario = CodigoUsuario;
    Cheque = novo;
    Inserindo = true;
    // Closing QCheque keeps the copy print, which needs it open with a row, from reusing a
    // previously loaded cheque.
    QCheque.Close();
    Painel.Limpa();
    estadoBotoes();
}

void TFrmPagCheque::MarcaDocumento()
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty() || !tbGravar->Enabled())
        return;
    const kv::Decimal valor = QueryDoc.FieldByName(QStringLiteral("docv"))->AsDecimal();
    kv::AlternaMarca(QueryDoc);
    const bool sim = marcado(QueryDoc);
    TotalMarcado = sim ? TotalMarcado + valor : TotalMarcado - valor;
    mostraTotal();
}

// A click on any other column's title searches that column, even for a loaded cheque. The mark
// column marks or unmarks every row, and only while entering.
void TFrmPagCheque::TituloClick(TColumn *coluna)
{
    if (!QueryDoc.Active() || QueryDoc.IsEmpty())
        return;
    if (coluna != DBGrid1->Columns(0)) {
        LocalizaNaColuna(coluna, QStringLiteral("Busca de Documentos"), coluna->Title()->Caption(),
                         QStringLiteral("Documento não encontrado."));
        return;
    }
    if (!tbGravar->Enabled())
        return;
    // Caption "X" means the last click marked all, so this click unmarks; any other caption marks
    // all.
    const bool sim = coluna->Title()->Caption() != QLatin1String("X");
    Aguarde(2);
    for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next())
        marca(QueryDoc, sim);
    // Summed afresh rather than adjusted, because rows toggled one by one before would otherwise
    // be counted twice.
    TotalMarcado = kv::SomaMarcados(QueryDoc, "docv");
    // The loop left the cursor at Eof.
    QueryDoc.First();
    FechaAguarde();
    coluna->Title()->SetCaption(sim ? QStringLiteral("X") : QStringLiteral(" "));
    mostraTotal();
}

// An empty Valor sets both fields to zero. Otherwise Juros is rewritten from JurosCheque of the
// typed value and the marked total, overwriting whatever was typed there.
void TFrmPagCheque::ValorExit()
{
    if (EditValor->Text().trimmed().isEmpty()) {
        EditValor->SetText(valorCurto(kv::Decimal()));
        EditJuros->SetText(valorCurto(kv::Decimal()));
        return;
    }
    EditJuros->SetText(valorCurto(kv::JurosCheque(TextoParaValor(EditValor->Text(), QStringLiteral("Valor")), TotalMarcado)));
}

// Only an empty Juros is replaced, so the save reads a number; a typed amount is kept.
void TFrmPagCheque::JurosExit()
{
    if (EditJuros->Text().trimmed().isEmpty())
        EditJuros->SetText(valorCurto(kv::Decimal()));
}

void TFrmPagCheque::ValidaConta()
{
    // Runs the panel's account lookup on the code currently in EditCxCod.
    LookupCx->ExecutarLookup(EditCxCod);
}

// Collects the marked rows and their docv sum, reads value, interest and number, and checks them
// against that sum. It then asks for confirmation and fills the cheque before writing. Only a
// successful write resets the screen; every earlier stop leaves the entry as it was.
void TFrmPagCheque::tbGravarClick()
{
    // Also reached from the close query, where there may be no cheque to save.
    if (!Inserindo || !Cheque)
        return;
    std::vector<kv::DocumentoCheque> documentos;
    kv::Decimal total;
    if (QueryDoc.Active())
        for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next())
            if (marcado(QueryDoc)) {
                const kv::Decimal valor = QueryDoc.FieldByName(QStringLiteral("docv"))->AsDecimal();
                documentos.push_back({QueryDoc.FieldByName(QStringLiteral("docempparcod"))->AsInteger(),
                                      QueryDoc.FieldByName(QStringLiteral("doccod"))->AsInteger(), valor});
                total = total + valor;
            }
    // The check is on the sum, not on the count of marked rows.
    if (total.isZero()) {
        Mensagem(QStringLiteral("Selecione ao menos um documento."), 8);
        return;
    }
    kv::Decimal valor, juros;
    std::optional<int> numero;
    // An edit's parse error is shown by TratarExcecaoEdit and stops the save. An absent value
    // becomes zero, and an absent number stays unset.
    try {
        valor = kv::NumeroDoControle(EditValor, QStringLiteral("Valor")).value_or(kv::Decimal());
        juros = kv::NumeroDoControle(EditJuros, QStringLiteral("Juros")).value_or(kv::Decimal());
        numero = kv::InteiroDoControle(EditNCheque, QStringLiteral("N.Cheque"));
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    // Whether value and interest agree with the sum is decided entirely by
    // ChequeConfereDocumentos.
    if (!kv::ChequeConfereDocumentos(valor, juros, total)) {
        Mensagem(QStringLiteral("Soma total das parcelas não confere com o valor do cheque."), 8);
        return;
    }
    // Any answer other than 6 stops here, with nothing written.
    if (Mensagem(QStringLiteral("Número de documentos a serem pagos: ") + QString::number(documentos.size())
                     + QStringLiteral(". Prosseguir o pagamento?"),
                 1)
        != 6)
        return;
    kv::ChequeProprio &c = *Cheque;
    // A missing, zero or negative number is stored as empty text. Example: "000123" reads 123 and
    // is stored as "123".
    c.numero = numero.value_or(0) > 0 ? QString::number(*numero) : QString();
    c.valor = valor;
    c.juros = juros;
    c.agencia = EditAg->Text();
    c.contaCorrente = EditCC->Text();
    // The emitter is cut to 40 characters and the payee to 254, before RecusaCheque sees them.
    c.emitente = EditEmitente->Text().left(40);
    c.nominal = EditNominal->Text().left(254);
    // An empty result means accepted; any text is shown as the refusal.
    const QString recusa = kv::RecusaCheque(c, EditCxCod->Text());
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        return;
    }
    try {
        // The account code is trimmed and read with toInt, so text that is not a number gives 0.
        kv::GravaPagamentoCheque(c, EditCxCod->Text().trimmed().toInt(), documentos);
    } catch (const std::exception &e) {
        // The cheque stays on screen, its key kept, for another try.
        Mensagem(QStringLiteral("Erro ao gravar o cheque.") + QStringLiteral("\r\n") + QString::fromUtf8(e.what()),
                 4);
        return;
    }
    // Clears the cheque, both queries, the edits and the total, and turns Gravar off.
    Mensagem(QStringLiteral("Pagamento efetuado com sucesso."), 8);
    Cheque.reset();
    Inserindo = false;
    QueryDoc.Close();
    QCheque.Close();
    for (TEdit *e : {EditCxCod, EditValor, EditNCheque, EditAg, EditCC, EditEmitente, EditNominal})
        e->SetText(QString());
    TotalMarcado = kv::Decimal();
    mostraTotal();
    estadoBotoes();
}

// Offers up to 200 cheques matching the typed number, highest numbers first. The chosen row's
// first column is cheq_id, which loads the cheque.
void TFrmPagCheque::tbBuscarClick()
{
    QStringList linha;
    bool escolheu = false;
    kv::ComAviso([&] {
        escolheu = Escolhe(QStringLiteral("select cheq_id,cheq_numero,cheq_valor,cheq_nominal,cheq_ban_id,"
                                          "cheq_agencia,cheq_ccorr from cheque where cheq_numero like :0 order by "
                                          "cheq_numero desc limit 200"),
                           linha);
    });
    if (!escolheu || linha.isEmpty())
        return;
    // A failed conversion or load is reported by ComAviso instead of escaping the click handler.
    kv::ComAviso([&] { carregaCheque(StrToInt(linha.value(0))); });
}

// Does nothing when the id finds no cheque. Otherwise it leaves entry mode, which enables the
// prints. It opens QCheque on the id for the copy report and lists the documents
// SqlDocumentosCheque selects. The total is zero because nothing is marked.
void TFrmPagCheque::carregaCheque(int id)
{
    const std::optional<kv::ChequeProprio> c = kv::CarregaCheque(id);
    if (!c)
        return;
    Cheque = c;
    Inserindo = false;
    QCheque.Close();
    QCheque.Params[0].SetAsInteger(id);
    QCheque.Open();
    const kv::FiltroDocumentosCheque documentos = kv::SqlDocumentosCheque(*c);
    kv::AbreComValores(QueryDoc, documentos.condicao, documentos.valores);
    TotalMarcado = kv::Decimal();
    mostraTotal();
    Painel.Mostra(*c);
    estadoBotoes();
}

// Prints the leaf only for a stored cheque. An empty port means the choice was cancelled, and the
// bank needs a configured layout. The text takes value, payee, the company's municipality and the
// server's current date.
void TFrmPagCheque::sbImprimirChequeClick()
{
    if (Inserindo || !Cheque) {
        Mensagem(QStringLiteral("Nenhum cheque para ser impresso!"), 8);
        return;
    }
    const QString porta = EscolhePortaImpressora();
    if (porta.isEmpty())
        return;
    if (!kv::LayoutChequeConfigurado(Cheque->banco)) {
        Mensagem(QStringLiteral("O Layout de cheque para este banco Não está configurado!"), 4);
        return;
    }
    kv::TextoCheque texto;
    texto.valor = Cheque->valor;
    texto.nominal = Cheque->nominal;
    texto.municipio =
        RetornaValor(QStringLiteral("select mundes from par join mun on parcod=:0 and parmuncod=muncod"), CodigoEmpresa)
            .toString();
    texto.data = DataHoraServidor().date();
    kv::ComAviso([&] { kv::ImprimeCheque(porta, Cheque->banco, texto); });
}

// Disabled during the print so a second click cannot start another. It is re-enabled at the end
// whether or not anything printed.
void TFrmPagCheque::sbCopiaClick()
{
    sbCopia->setEnabled(false);
    if (Inserindo || !Cheque || !QCheque.Active() || QCheque.IsEmpty()) {
        Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
    } else {
        kv::ComAviso([&] {
            // The documents this cheque paid, as every screen of the cheque
            // finds them: by its link, not by a number another cheque of the
            // account may carry too.
            const kv::FiltroDocumentosCheque documentos = kv::DocumentosDoCheque(*Cheque);
            kv::AbreComValores(
                QCopiaCheque,
                QStringLiteral("select pardes,doccod,docdvenc,docdbai, docdescb,docjurosb,docnum,doc_notafiscal, "
                               "docv,docobs from doc join par on docdevparcod=parcod and doctipo in ('CPF','CPO') and "
                               "docsta not in ('RN','EX') where ")
                    + documentos.condicao + QStringLiteral(" order by doccod"),
                documentos.valores);
            // Index 1 is the "Com logo marca" choice.
            const bool logo = TipoImpressao->ItemIndex() == 1;
            QStringList nomes{QStringLiteral("Data"), QStringLiteral("BanDes")};
            QStringList valores{kv::DataComCidade(DataHoraServidor(), false), EditCxDes->Text()};
            if (logo) {
                // The company's configured logo in place of a fixed path.
                nomes << QStringLiteral("imagem");
                valores << RetornaValor(QStringLiteral("select conf_arq_logo from conf where confempparcod=:0"),
                                        CodigoEmpresa)
                               .toString();
            }
            // The report names bind QCheque and QCopiaCheque to its two datasets; the file follows
            // the logo choice.
            ExecutaRave(logo ? QStringLiteral("CopiaChequeLogon.RAV") : QStringLiteral("CopiaCheque.RAV"), nomes,
                        valores,
                        {{QStringLiteral("RvQueryRelch"), &QCheque}, {QStringLiteral("RvQueryCopiaCheque"), &QCopiaCheque}});
        });
    }
    sbCopia->setEnabled(true);
}
