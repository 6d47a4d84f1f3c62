/*
 * The product register screen, with QueryPro as the main row and its company stock row, suppliers,
 * packagings, barcodes, cuts, conversions, taxes and batches held in dependent queries that
 * QueryProAfterScroll reopens for the current code. Changes collect in the queries until a save:
 * QueryProBeforePost checks the whole product and draws a new code when none was typed, then
 * GravaEmTransacao checks again under a lock and applies every list in one transaction, with
 * TelaDigitada restoring the typed screen on failure. Packaging and supplier rows are typed in
 * side panels, validated and posted into QUVE and QueryFPE, and a panel is cleared when the focus
 * leaves it. Every toolbar action runs through ExecutarAcao, which turns the known exceptions into
 * messages.
 */
#include "registers/TFormPro.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TControleTransacao.h"
#include "core/TelaDigitada.h"
#include "core/TCriadorLookup.h"
#include "core/TFormBaseCadastro.h"
#include "core/TPainelGRID.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/ControlesCadastro.h"
#include "registers/RegrasProduto.h"
#include "registers/RotinasCadastros.h"
#include "registers/SqlProduto.h"
#include "registers/TelaProduto.h"
#include "registers/TCriadorLookUpDepartamentalizacao.h"
#include "registers/TFormLote.h"
#include "registers/TFrameFormProConsultaExtratoMovimentacao.h"
#include "registers/TServicoDuplicarProduto.h"
#include "registers/TServicoProdutoEmpresa.h"
#include "registers/TServicoSalvarImagemProduto.h"
#include "shell/AbrirRotina.h"
#include "shell/PrivilegiosEspeciais.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <memory>
#include <tuple>

TFormPro *FormPro = nullptr;

namespace tformpro {

// Looks the field up by name on each call; the names passed in this file are plain ASCII, read as
// Latin-1.
TField *campo(const TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

QString texto(const TDataSet *ds, const char *nome)
{
    return campo(ds, nome)->AsString();
}

// The number typed into an edit; anything else is refused naming the
// field, the edit focused with its text kept for correction.
kv::Decimal numero(TEdit *edit, const char *rotulo)
{
    kv::Decimal valor;
    if (!kv::LeNumeroDigitado(edit->Text(), &valor))
        throw TExcecaoEdit(ValorInvalidoCampo(QString::fromUtf8(rotulo)), edit, true);
    return valor;
}

// Whether some row of the list (the row being inserted included) holds the
// value in the field.
bool algumaLinha(const TDataSet *ds, const char *nome, const QString &valor)
{
    // A closed list has no rows to look at, so the answer is false.
    if (!ds->Active())
        return false;
    const TField *f = campo(ds, nome);
    // Rows are visited by position, from 1 up to LinhasVisiveis, and compared as text, so "P"
    // matches only an exact "P".
    for (int i = 1; i <= kv::LinhasVisiveis(ds); ++i)
        if (ds->ValueAt(i, f).toString() == valor)
            return true;
    return false;
}

// Cancels any pending edit, closes, binds the values to the parameters in order and opens again.
// The order must follow the query's own parameters: QueryFPE takes product then company, QLote
// company then product.
void reabre(TQuery &q, const QVariantList &valores)
{
    if (kv::EmEdicao(&q))
        q.Cancel();
    q.Close();
    for (int i = 0; i < valores.size(); ++i)
        q.Params[i].SetValue(valores[i]);
    q.Open();
}

// Whether the widget lies inside the container.
bool dentro(const QWidget *w, const QWidget *container)
{
    // Walks up the parent chain, so the container itself counts as inside; a null widget gives
    // false.
    for (; w; w = w->parentWidget())
        if (w == container)
            return true;
    return false;
}

} // namespace tformpro

using namespace tformpro;

// The global pointer is cleared only when it still names this instance, so another open form keeps
// its pointer.
TFormPro::~TFormPro()
{
    if (FormPro == this)
        FormPro = nullptr;
}

// The provider registered for the sender widget writes the lookup SQL; a sender with no provider
// leaves the SQL as it was.
void TFormPro::SqlLookupProduto(QObject *Sender, quint8 tipo, QString &sql) const
{
    const auto it = m_provedores.constFind(qobject_cast<QWidget *>(Sender));
    if (it != m_provedores.constEnd())
        it.value()(Sender, tipo, sql);
}

// --- show, state, keys

void TFormPro::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &DsPro);
    PageControl1->SetActivePage(TabProduto);
    // m_abaAnterior records the tab last shown; every path here that jumps to TabProduto sets it
    // as well.
    m_abaAnterior = TabProduto;
    PageControl3->SetActivePage(TabRelacao);
    // Both batch-extract dates start at the server's date, not the workstation's.
    const QDate hoje = DataHoraServidor().date();
    DTPExtLoteIni->SetDate(hoje);
    DTPExtLoteFim->SetDate(hoje);
    // Runs last so buttons and editing controls follow the state the product opened in.
    MudouEstado();
}

void TFormPro::FormClose(TObject *Sender, TCloseAction &Action)
{
    FechaForm(this, &QueryPro);
    // These three lists have any pending edit cancelled and are closed before the base close runs.
    for (TQuery *q : {&QueryCB, &QueryFPE, &QueryEst}) {
        if (kv::EmEdicao(q))
            q->Cancel();
        q->Close();
    }
    TFormBase::FormClose(Sender, Action);
}

int TFormPro::codigoProduto() const
{
    // Gives 0 when no product is loaded; a new product also reads 0 until its save draws or checks
    // a code (see QueryProNewRecord and QueryProBeforePost).
    return QueryPro.Active() && !QueryPro.IsEmpty() ? campo(&QueryPro, "procod")->AsInteger() : 0;
}

bool TFormPro::emEdicao() const
{
    return kv::EmEdicao(&QueryPro);
}

TColor TFormPro::CorMovimentoLote(int recNo) const
{
    // Reads the nature of the movement at the given row; a row number of 0 or below, or a closed
    // list, gives an empty nature.
    const QString natureza =
        recNo > 0 && QueryEstLoteMv.Active() ? QueryEstLoteMv.ValueAt(recNo, campo(&QueryEstLoteMv, "estlotemvnatcod")).toString()
                                             : QString();
    // Only an entry ("E") is green; any other nature, the empty one included, is red.
    return natureza == QLatin1String("E") ? clGreen : clRed;
}

void TFormPro::MudouEstado()
{
    // Inserting and editing differ: the code field and its button show only while a new product is
    // typed, the panel with the stored code otherwise.
    const bool inserindo = QueryPro.State() == dsInsert;
    const bool editando = emEdicao();
    HabilitaBotoes(&DsPro, this, PodeIncluir, PodeExcluir, PodeAlterar);
    LabelProcod->SetVisible(inserindo);
    DBEditProcod->SetVisible(inserindo);
    bbProcod->SetVisible(inserindo);
    PanelCodigo->SetVisible(!inserindo);
    // Batch rows can be changed only while the product is being edited.
    DBGridLote->SetReadOnly(!editando);
    tbAtualizar->setEnabled(!editando);
    // Copying needs a stored product on screen and no edit in progress.
    tbCopiar->setEnabled(!editando && QueryPro.Active() && !QueryPro.IsEmpty());
    // Qt would hand the focus of a control being disabled to the next one,
    // running exits a user never made: it goes to the description instead.
    if (!editando)
        if (QWidget *foco = QApplication::focusWidget())
            for (QWidget *w : m_controlesEdicao)
                if (dentro(foco, w)) {
                    kv::FocaSePossivel(DBEditDes);
                    break;
                }
    // Enabling is done without touching colours; the loops after it paint edits white while
    // editing, info edits with the info background, and both grey otherwise.
    HabilitarControlesSemCor(m_controlesEdicao, editando);
    for (QWidget *w : m_controlesEdicao)
        if (auto *e = qobject_cast<TEdit *>(w))
            e->SetColor(editando ? clWindow : clBtnFace);
    for (QWidget *w : m_infoEdicao)
        if (auto *e = qobject_cast<TEdit *>(w))
            e->SetColor(editando ? clInfoBk : clBtnFace);
}

// Runs a toolbar or panel action and turns its failure into feedback: EAbort stays silent,
// TExcecaoEdit goes to TratarExcecaoEdit, other kv::BaseException errors are shown as a message of
// kind 4. Other exception types are not caught here.
void TFormPro::ExecutarAcao(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const EAbort &) {
        // A refusal that aborts silently has already shown its own warning.
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFormPro::Desistir()
{
    // With nothing being edited, giving up means closing the form.
    if (!emEdicao()) {
        Close();
        return;
    }
    // Only when the question returns 6 are the product edit and any pending stock-row edit
    // cancelled.
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6) {
        QueryPro.Cancel();
        if (kv::EmEdicao(&QueryEst))
            QueryEst.Cancel();
    }
    // With either answer the lists are read again, showing what is stored.
    QueryProAfterScroll(&QueryPro);
}

void TFormPro::FocoMudou(QWidget *antes, QWidget *agora)
{
    // A dialog of the panel's own checks is another window: the panel stays.
    if (!antes || !agora || agora->window() != this || antes->window() != this)
        return;
    // Leaving the packaging panel for elsewhere in the form drops whatever was typed in it and not
    // saved; moving within the panel keeps it.
    if (dentro(antes, PanelSai) && !dentro(agora, PanelSai))
        LimpaPainelEmbalagem();
    // The supplier group box follows the same rule, cleared through LimpaPainelFornecedor.
    if (dentro(antes, GBFPE) && !dentro(agora, GBFPE))
        LimpaPainelFornecedor();
}

// --- the product's rows

void TFormPro::ReabreDependentes()
{
    // Every dependent list is reopened for the current code, 0 when none, so a new or empty
    // product shows empty lists.
    const int procod = codigoProduto();
    for (TQuery *q : {&QProCorte, &QProConversao, &QueryCB, &QUVE, &QueryItens, &QTribE})
        reabre(*q, {procod});
    // The supplier and stock lists are bound to this company as well as the product.
    for (TQuery *q : {&QueryFPE, &QueryEst})
        reabre(*q, {procod, CodigoEmpresa});
    reabre(QLote, {CodigoEmpresa, procod});
    // Movements are reopened here only when the product has no batches, with batch 0; otherwise
    // the movement list is left as it is.
    if (QLote.IsEmpty())
        reabre(QueryEstLoteMv, {CodigoEmpresa, procod, 0});
}

void TFormPro::QueryProAfterScroll(TDataSet *)
{
    MostraCodigo(this, &QueryPro);
    const int procod = codigoProduto();
    // The descriptions of every coded field come from one query, bound to company and product,
    // into the info edits in the listed order.
    PreencheControles(kv::SqlDescricoesProduto(), QVariantList{CodigoEmpresa, procod},
                      {EditSCatDes, EditCatDes, EditSecPDes, EditDepPDes, EditMarcaDes, EditAppDes, EditCEDes,
                       EditFamDes, EditNcmDes, EditCestDes, EditGeneroDes, EditCadUsuDes, EditAltUsuDes, EditIPICSTDes,
                       EditPisCofinsCstDes});
    ReabreDependentes();
    // A product being inserted gets its stock row inserted as soon as it is shown, unless that row
    // is already being inserted.
    if (QueryPro.State() == dsInsert && QueryEst.State() != dsInsert)
        QueryEst.Insert();
    MostraImagem();
    // The boxes follow the ICMS credit flag, the credit they show.
    const bool credito = !QueryEst.IsEmpty() && texto(&QueryEst, "estaprovcredicms") == QLatin1String("S");
    for (TDBEdit *e : {DBEditPercCredICMSUltEntr, DBEditVlCredICMSUltEntr}) {
        e->SetEnabled(credito);
        e->SetColor(credito ? clInfoBk : clBtnFace);
    }
    // The extract frame follows the product shown, 0 when there is none.
    FrameFormProConsultaExtratoMovimentacao1->CodigoProduto = procod;
    MudouEstado();
}

void TFormPro::MostraImagem()
{
    // Both are cleared first, so a product without a picture, or whose file is missing, shows
    // nothing.
    ImgFotoProduto->clear();
    EditImagem->Clear();
    const QString caminho = QueryPro.Active() && !QueryPro.IsEmpty() ? texto(&QueryPro, "proarqfoto") : QString();
    if (caminho.isEmpty() || !QFile::exists(caminho))
        return;
    QImage imagem;
    // The file is read as JPEG only; the path is shown in the edit even when loading fails.
    if (imagem.load(caminho, "JPEG"))
        ImgFotoProduto->setPixmap(QPixmap::fromImage(imagem));
    EditImagem->SetText(caminho);
}

void TFormPro::QueryProNewRecord(TDataSet *DataSet)
{
    // Defaults for a new product; code 0 marks it as one whose code is drawn at the save unless
    // the user types another.
    campo(DataSet, "prouvenf")->SetAsString(QStringLiteral("V"));
    campo(DataSet, "protipo")->SetAsString(QStringLiteral("PR"));
    campo(DataSet, "procadhorario")->SetValue(DataHoraServidor());
    campo(DataSet, "procadusuparcod")->SetAsInteger(CodigoUsuario);
    campo(DataSet, "procod")->SetAsInteger(0);
    // The description is cleared through LimpaCodigo rather than left with any earlier value.
    LimpaCodigo(campo(DataSet, "prodes"));
}

void TFormPro::QueryProAfterEdit(TDataSet *)
{
    // The stock row for this company is opened if needed and edited alongside the product, or
    // inserted when the company has none yet.
    if (!QueryEst.Active())
        reabre(QueryEst, {codigoProduto(), CodigoEmpresa});
    if (QueryEst.IsEmpty())
        QueryEst.Insert();
    else
        QueryEst.Edit();
    // The reference at the start of the edit lets ValidaReferenciaFornecedor skip the check when
    // it is unchanged.
    m_referenciaAntes = texto(&QueryPro, "proref");
}

void TFormPro::QueryEstNewRecord(TDataSet *DataSet)
{
    campo(DataSet, "estempparcod")->SetAsInteger(CodigoEmpresa);
    // For a new product this writes 0; GravaEmTransacao rewrites it with the real code once the
    // product is applied.
    campo(DataSet, "estprocod")->SetAsInteger(codigoProduto());
    campo(DataSet, "estdispfv")->SetAsString(QStringLiteral("S"));
    campo(DataSet, "estdispven")->SetAsString(QStringLiteral("S"));
    // Minimum, order point and purchase quantities start at 0, which passes the
    // minimum-versus-order-point check in QueryProBeforePost.
    for (const char *zero : {"estqtdemin", "estqtdepontoped", "estqtdecompra"})
        campo(DataSet, zero)->SetAsInteger(0);
    campo(DataSet, "estaprovcredicms")
        ->SetValue(kv::AproveitaCredICMSEmpresa(CodigoEmpresa));
    campo(DataSet, "estusacontrolelote")->SetAsString(QStringLiteral("N"));
}

void TFormPro::QueryEstBeforePost(TDataSet *)
{
    // The stock row's key is the company and product pair.
    ValidaEGeraSQL(&DsEst, QStringLiteral("est"), QStringList{QStringLiteral("estempparcod"), QStringLiteral("estprocod")});
}

void TFormPro::QueryEstCalcFields(TDataSet *DataSet)
{
    // The real cost of the last entry is recalculated for each row, using the PIS/COFINS credit
    // held in m_credPisCofins.
    campo(DataSet, "custorealCalculado")->SetAsDecimal(kv::CustoRealUltimaEntrada(DataSet, m_credPisCofins));
}

// --- toolbar

void TFormPro::tbNovoClick(TObject *)
{
    ExecutarAcao([this] {
        // Both panels are cleared before inserting, so rows half-typed for the previous product
        // cannot be saved into the new one.
        LimpaPainelEmbalagem();
        LimpaPainelFornecedor();
        QueryPro.Insert();
        PageControl1->SetActivePage(TabProduto);
        m_abaAnterior = TabProduto;
    });
}

void TFormPro::tbAlterarClick(TObject *)
{
    ExecutarAcao([this] { QueryPro.Edit(); });
}

void TFormPro::tbGravarClick(TObject *)
{
    ExecutarAcao([this] { Gravar(); });
}

void TFormPro::tbExcluirClick(TObject *)
{
    // With no product shown there is nothing to delete.
    if (QueryPro.IsEmpty())
        return;
    ExcluirComConfirmacao(&DsPro, texto(&QueryPro, "prodes"), QStringLiteral("o Produto"));
    // Runs whether or not the deletion was confirmed, so the buttons follow the result.
    MudouEstado();
}

void TFormPro::tbBuscarClick(TObject *)
{
    ExecutarAcao([this] {
        const QString sql = kv::SqlBuscaCadastroProduto(CodigoEmpresa);
        // Rows whose Disponivel column is "N" are shown in red in the search.
        PesquisaFiltro(sql, &DsPro, QStringLiteral("Disponivel"), {QStringLiteral("N")}, {clRed}, nullptr, true,
                       false);
    });
}

void TFormPro::tbAtualizarClick(TObject *)
{
    ExecutarAcao([this] { CarregaProduto(codigoProduto()); });
}

void TFormPro::CarregaProduto(int procod)
{
    // Reloads the main row for the code; when nothing is found the after-scroll routine is called
    // directly so the screen and its lists are emptied.
    reabre(QueryPro, {procod});
    if (QueryPro.IsEmpty())
        QueryProAfterScroll(&QueryPro);
}

void TFormPro::tbListagemClick(TObject *)
{
    ExecutarAcao([this] {
        Listagem(&DsPro, QStringLiteral("Produtos"), kv::SqlListagemProdutos());
    });
}

void TFormPro::tbCopiarClick(TObject *)
{
    ExecutarAcao([this] {
        // Copying needs a stored product and no edit in progress; the button is disabled in the
        // same cases by MudouEstado.
        if (emEdicao() || QueryPro.IsEmpty())
            return;
        // The service is built while the source is still current; its source code and family are
        // read after DuplicaRegistro has replaced the row with the copy.
        TServicoDuplicarProduto duplicar(&QueryPro, &QueryFPE, &QueryEst);
        DuplicaRegistro(&DsPro, {EditDepPDes, EditSecPDes, EditCatDes, EditSCatDes, EditMarcaDes, EditAppDes, EditCEDes},
                        kv::SqlCopiaProduto(duplicar.CodigoOrigem()));
        // The copy draws its own code at the save and keeps its description.
        campo(&QueryPro, "procod")->SetAsInteger(0);
        // A source without family gives a copy without family.
        if (duplicar.FamiliaOrigem() > 0)
            campo(&QueryPro, "profamcod")->SetAsInteger(duplicar.FamiliaOrigem());
        else
            campo(&QueryPro, "profamcod")->Clear();
        // Creation and change are both stamped with the server time and the current user, since
        // the copy is a new product.
        const QDateTime agora = DataHoraServidor();
        for (const char *c : {"procadhorario", "proalthorario"})
            campo(&QueryPro, c)->SetValue(agora);
        for (const char *c : {"procadusuparcod", "proaltusuparcod"})
            campo(&QueryPro, c)->SetAsInteger(CodigoUsuario);
        // The service then copies the source's supplier and stock rows into the lists of the copy.
        duplicar.Duplicar();
        // The copy has no code yet, so descriptions are looked up through the source's code.
        PreencheControles(kv::SqlDescricoesProduto(), QVariantList{CodigoEmpresa, duplicar.CodigoOrigem()},
                          {EditSCatDes, EditCatDes, EditSecPDes, EditDepPDes, EditMarcaDes, EditAppDes, EditCEDes,
                           EditFamDes});
        PageControl1->SetActivePage(TabProduto);
        m_abaAnterior = TabProduto;
        MudouEstado();
    });
}

void TFormPro::EditBuscaRapidaKeyPress(TObject *, QChar &Key)
{
    // Keys other than Enter are filtered: only digits, comma and Backspace pass, others are
    // blanked.
    if (Key != QChar(13)) {
        if (!(Key.isDigit() || Key == QLatin1Char(',') || Key == QChar(8)))
            Key = QChar();
        return;
    }
    Key = QChar();
    const QString digitado = EditBuscaRapida->Text();
    // Enter on an empty search moves on to the description instead of searching.
    if (digitado.isEmpty()) {
        kv::FocaSePossivel(DBEditDes);
        return;
    }
    ExecutarAcao([this, digitado] {
        // The typed text is resolved through the barcode query; a result of 0 or below counts as
        // not found.
        const int procod = RetornaValor(kv::SqlProdutoPorCodigoBarras(), digitado).toInt();
        if (procod <= 0) {
            Mensagem(QStringLiteral("Não foi possível encontrar o produto com o parâmetro '") + digitado +
                         QLatin1Char('\''),
                     8);
            kv::FocaSePossivel(EditBuscaRapida);
            return;
        }
        // Any edit and any unsaved changes of the current product are discarded without asking
        // before the found product is loaded.
        if (emEdicao())
            QueryPro.Cancel();
        QueryPro.CancelUpdates();
        CarregaProduto(procod);
        kv::FocaSePossivel(DBEditDes);
    });
}

void TFormPro::bbNcmClick(TObject *Sender)
{
    // A confirmed NCM lookup reopens the tax list for the product; otherwise that list is closed.
    if (m_lookupNcm->ExecutarLookup(Sender))
        reabre(QTribE, {codigoProduto()});
    else
        QTribE.Close();
}

// --- saving (checks before the product is posted, then one transaction)

void TFormPro::QueryProBeforePost(TDataSet *)
{
    // Any Exception thrown here stops the post and keeps the product in edit; the checks run in
    // this order and the first failure is the one shown.
    const int procod = codigoProduto();
    const bool inserindo = QueryPro.State() == dsInsert;
    // A product with stock may not be made unavailable for sale or out of line, the messages
    // asking for an inventory instead.
    if (kv::ProdutoComEstoque(CodigoEmpresa, procod)) {
        if (texto(&QueryEst, "estdispven") != QLatin1String("S"))
            throw Exception(QStringLiteral(
                "Atenção:  Produto tem estoque e foi marcado como NÃO DISPONIVEL PARA VENDA.\r\nRealizando essa ação o "
                "produto não ficará disponível pra área de venda e relatórios. Realize o inventário do produto."));
        if (texto(&QueryEst, "estforalinha") == QLatin1String("S"))
            throw Exception(QStringLiteral(
                "Atenção:  Produto tem estoque e foi marcado como FORA DE LINHA.\r\nRealizando essa ação o produto não "
                "ficará disponível pra área de venda e relatórios. Realize o inventário do produto."));
    }
    kv::ValidaDescricoesProduto(procod, texto(&QueryPro, "prodes"), texto(&QueryPro, "prodesreduzida"));
    // A product needs at least one packaging, and one of them of type "P".
    if (kv::LinhasVisiveis(&QUVE) == 0)
        throw Exception(QStringLiteral("Informe a(s) embalagem(s) de Saída deste produto."));
    if (!algumaLinha(&QUVE, "uvetipo", QStringLiteral("P")))
        throw Exception(QStringLiteral("É necessário pelo menos uma embalagem principal."));
    // Likewise at least one supplier, and one of type "P".
    if (kv::LinhasVisiveis(&QueryFPE) == 0)
        throw Exception(QStringLiteral("Informe pelo menos um fornecedor para este produto."));
    if (!algumaLinha(&QueryFPE, "fpetipo", QStringLiteral("P")))
        throw Exception(QStringLiteral("Informe pelo menos um fornecedor principal para este produto."));
    // Unique references are enforced only when the setting m_confRefProd is 1.
    if (m_confRefProd == 1)
        kv::ValidaReferenciaUnica(procod, texto(&QueryPro, "proref"));
    // A row already inserted in the cache counts as new even after a failed save has put it back
    // in edit.
    ValidaReferenciaFornecedor(inserindo || QueryPro.UpdateStatus() == usInserted);
    if (campo(&QueryEst, "estappcod")->IsNull())
        throw Exception(QStringLiteral("Informe a aplicação do produto."));
    // An empty genre is filled from the first two characters of the NCM, so NCM "22030000" gives
    // "22".
    if (texto(&QueryEst, "estgenero").isEmpty()) {
        if (!kv::EmEdicao(&QueryEst))
            QueryEst.Edit();
        campo(&QueryEst, "estgenero")->SetAsString(texto(&QueryPro, "proncm").left(2));
    }
    // A minimum of 10 with an order point of 5 is refused; equal values pass.
    if (campo(&QueryEst, "estqtdemin")->AsDecimal() > campo(&QueryEst, "estqtdepontoped")->AsDecimal())
        throw Exception(QStringLiteral("Qtde. de ponto de pedido deve ser maior ou igual a qtde. de estoque mínimo!"));
    campo(&QueryPro, "proalthorario")->SetValue(DataHoraServidor());
    campo(&QueryPro, "proaltusuparcod")->SetAsInteger(CodigoUsuario);
    ValidaEGeraSQL(&DsPro, QStringLiteral("pro"), QStringLiteral("procod"));
    // The stock row is posted before the product finishes posting, so both are pending together.
    if (kv::EmEdicao(&QueryEst))
        QueryEst.Post();
    if (inserindo) {
        // A code other than 0 was typed and must be free; 0 draws a new one. The choice is
        // remembered so the transaction can check a typed code again.
        m_codigoDigitado = procod != 0;
        if (m_codigoDigitado) {
            kv::ValidaCodigoProdutoLivre(procod);
        } else {
            campo(&QueryPro, "procod")->SetAsInteger(kv::NovoCodigoProduto(CodigoEmpresa));
        }
    }
    const QString foto = texto(&QueryPro, "proarqfoto");
    // The picture is copied into the product's installation folder and the field then holds the
    // copied path.
    if (!foto.isEmpty()) {
        const QString base = kv::DiretorioInstalacaoProduto(CodigoEmpresa);
        // The first packaging offered to the sales force names the picture.
        int embalagem = 0;
        // The first packaging available to the sales force names the file; with none, 0 is used.
        for (int i = 1; i <= kv::LinhasVisiveis(&QUVE); ++i)
            if (QUVE.ValueAt(i, campo(&QUVE, "uvedispfv")).toString() == QLatin1String("S")) {
                embalagem = QUVE.ValueAt(i, campo(&QUVE, "uvecod")).toInt();
                break;
            }
        // Runs after the code is settled, so a new product's picture is named with its drawn code.
        const QString nome = kv::NomeFotoProduto(codigoProduto(), embalagem);
        TServicoSalvarImagemProduto servico(base, foto, nome);
        servico.Salvar();
        campo(&QueryPro, "proarqfoto")->SetAsString(servico.CaminhoDestino());
    }
    // Records whether this post was an insert or an edit for the code that reads
    // EstadoAntesDeGravar.
    EstadoAntesDeGravar = QueryPro.State();
}

void TFormPro::ValidaReferenciaFornecedor(bool novo)
{
    const QString referencia = texto(&QueryPro, "proref");
    // An empty reference is not checked, nor an unchanged reference on a stored product.
    if (referencia.isEmpty() || (!novo && referencia == m_referenciaAntes))
        return;
    // The supplier row current in the list, whichever kind it is.
    const int fornecedor =
        QueryFPE.Active() && !QueryFPE.IsEmpty() ? campo(&QueryFPE, "fpeforparcod")->AsInteger() : 0;
    // The check is made against the supplier of the supplier row current in the list, 0 when the
    // list is empty.
    if (kv::ReferenciaUsadaNoFornecedor(fornecedor, referencia))
        throw Exception(QStringLiteral("Referência já cadastrada."));
}

void TFormPro::ValidaContraOutrosProdutos(bool novo)
{
    // What other workstations may have written since the post's checks.
    const int procod = codigoProduto();
    kv::ValidaDescricoesProduto(procod, texto(&QueryPro, "prodes"), texto(&QueryPro, "prodesreduzida"));
    // A drawn code needs no check here; a typed one may have been taken since the post.
    if (novo && m_codigoDigitado)
        kv::ValidaCodigoProdutoLivre(procod);
    if (m_confRefProd == 1)
        kv::ValidaReferenciaUnica(procod, texto(&QueryPro, "proref"));
    ValidaReferenciaFornecedor(novo);
    // When duplicate barcodes are allowed, nothing more is checked.
    if (m_permiteDupliCodBarras)
        return;
    for (int i = 1; i <= kv::LinhasVisiveis(&QUVE); ++i) {
        const QString codbar = QUVE.ValueAt(i, campo(&QUVE, "uvecodbar")).toString();
        if (codbar.isEmpty())
            continue;
        // The product's own packagings are the ones in the list.
        const QVariantList achado =
            kv::EmbalagemComCodigoBarras(codbar, procod, QUVE.ValueAt(i, campo(&QUVE, "uvecod")).toInt());
        // The lookup returns the owning product's code and description; a barcode belonging to
        // another product is refused naming it.
        if (achado.value(0).toInt() > 0 && achado.value(0).toInt() != procod)
            throw Exception(QStringLiteral("Este Código de Barras esta sendo usado no produto: ") +
                            achado.value(0).toString() + QLatin1Char(' ') + achado.value(1).toString());
    }
}

void TFormPro::Gravar()
{
    // A code still being typed in the focused control is resolved first, with the SQL of the
    // lookup registered for that control.
    if (QWidget *foco = QApplication::focusWidget())
        ConfereCodigo(foco, [this](QObject *s, quint8 tipo, QString &sql) { SqlLookupProduto(s, tipo, sql); });
    // A save that does not go through gives the product back as the user
    // left it, still being edited, with every list; a new product keeps the
    // code its post drew.
    kv::TelaDigitada digitada(this, {&QueryPro, &QueryEst, &QueryFPE, &QUVE, &QueryCB, &QProCorte, &QProConversao});
    // The product's code is kept when the screen is restored, so a new product keeps the code its
    // post drew.
    digitada.MantemChave(QueryPro, QStringLiteral("procod"));
    digitada.AoRestaurar([this] { MudouEstado(); });
    // Posting runs QueryProBeforePost; when nothing is in edit and nothing is pending there is
    // nothing to save.
    if (emEdicao())
        QueryPro.Post();
    else if (!QueryPro.UpdatesPending())
        return;
    // After the post, the cached status tells whether the product is new.
    GravaEmTransacao(QueryPro.UpdateStatus() == usInserted);
    digitada.Gravada();
    // The cached changes are cleared only after the transaction has gone through, on all seven
    // lists.
    for (TQuery *q : {&QueryPro, &QueryCB, &QueryEst, &QueryFPE, &QProCorte, &QProConversao, &QUVE})
        q->CommitUpdates();
    EstadoAntesDeGravar = dsBrowse;
    QueryProAfterScroll(&QueryPro);
}

void TFormPro::GravaEmTransacao(bool novo)
{
    // Everything below is one transaction: any failure undoes all of it and the exception reaches
    // Gravar.
    TControleTransacao::IniciarTransacao(this);
    try {
        // The lock comes before the second round of checks, so two saves cannot both pass them.
        kv::TravaGravacaoProdutos();
        ValidaContraOutrosProdutos(novo);
        // The product is applied first so its code exists for the detail rows written after it.
        QueryPro.ApplyUpdates();
        kv::CompletaDescricoesReduzidas();
        TField *procod = campo(&QueryPro, "procod");
        if (novo) {
            // For a new product the barcode and stock rows were created with code 0 and get the
            // real code before being applied.
            for (auto [q, coluna] : {std::pair{&QueryCB, "cbprocod"}, {&QueryEst, "estprocod"}}) {
                for (q->First(); !q->Eof(); q->Next()) {
                    q->Edit();
                    campo(q, coluna)->SetAsInteger(procod->AsInteger());
                    q->Post();
                }
            }
        }
        QueryCB.ApplyUpdates();
        QueryEst.ApplyUpdates();
        // The supplier, cut and conversion rows are applied with the product code as their key
        // column.
        GravaDetalheComChave(&QueryFPE, procod, campo(&QueryFPE, "fpeprocod"));
        GravaDetalheComChave(&QProCorte, procod, campo(&QProCorte, "procorteprincprocod"));
        GravaDetalheComChave(&QProConversao, procod, campo(&QProConversao, "proconvertprocod"));
        if (QUVE.UpdatesPending()) {
            for (QUVE.First(); !QUVE.Eof(); QUVE.Next()) {
                // Packagings with a code below 1 are new: each draws a code and takes the
                // product's code; stored ones are left alone.
                if (campo(&QUVE, "uvecod")->AsInteger() >= 1)
                    continue;
                QUVE.Edit();
                campo(&QUVE, "uvecod")->SetValue(kv::NovoCodigoEmbalagem());
                campo(&QUVE, "uveprocod")->SetAsInteger(procod->AsInteger());
                QUVE.Post();
            }
            QUVE.ApplyUpdates();
        }
        // A second save of the product waits here for the first and then
        // finds the rows it added.
        kv::TravaProduto(procod->AsInteger());
        // The stock row is reproduced for each other company through ProdutoEmpresaCriar.
        for (const int empresa : kv::OutrasEmpresas(CodigoEmpresa))
            ProdutoEmpresaCriar(empresa, &QueryEst);
        // Empty barcodes are filled only when this company generates them automatically.
        if (kv::GeraCodigoBarrasAutomatico(CodigoEmpresa))
            kv::PreencheCodigosBarrasVazios();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        // The exception is rethrown so Gravar's TelaDigitada restores the typed screen.
        throw;
    }
}

// --- deleting

void TFormPro::QueryProBeforeDelete(TDataSet *)
{
    // A product in use is refused before deletion; its code is kept because the row is gone once
    // the delete is done.
    kv::RecusaExclusaoProdutoUsado(codigoProduto());
    m_codigoExcluido = codigoProduto();
}

void TFormPro::QueryProAfterDelete(TDataSet *)
{
    // The product and its barcodes go together or not at all.
    TControleTransacao::IniciarTransacao(this);
    try {
        // The delete is applied and the barcodes removed in one transaction.
        QueryPro.ApplyUpdates();
        kv::ExcluiCodigosBarrasProduto(m_codigoExcluido);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        // On failure the cached delete is undone, bringing the product back on screen, and the
        // error goes on.
        QueryPro.CancelUpdates();
        throw;
    }
    QueryPro.CommitUpdates();
    QueryProAfterScroll(&QueryPro);
}

// --- packaging panel

void TFormPro::LimpaPainelEmbalagem()
{
    for (TEdit *e : {EditUVEVDes, EditUVEVUn, EditUVEVCodBar, EditUVEVMult, EditUVEVDiv, EditUVEVPesoLiq,
                     EditUVEVPesoBruto, EditUVEVAltura, EditUVEVLargura, EditUVEVProfundidade, EditUVEVVolume,
                     EditUVEVLitros, EditUVEVPercDifPreco, EditUVEUsaQtdeFrac, EditUVEDispEtiq, EditUVEEntr,
                     EditUVEVDispVen, EditUVEVDispFV})
        e->Clear();
    // Forgetting the taken row means the next save of the panel appends a new packaging unless its
    // description matches one.
    m_embalagemAlterada.clear();
}

void TFormPro::VerificaEmbalagemExistente()
{
    ExecutarAcao([this] {
        const QString descricao = EditUVEVDes->Text();
        // Asks only when the typed description names a row of the list other than the one already
        // taken; Locate leaves that row current.
        if (descricao.isEmpty() || descricao == m_embalagemAlterada || !QUVE.Active() || QUVE.IsEmpty() ||
            !QUVE.Locate(QStringLiteral("uvedes"), descricao))
            return;
        // Alterar loads the row into the panel and remembers its name, Excluir deletes it, any
        // other answer clears the panel.
        const QString resposta = RegistroExistente();
        if (resposta == QLatin1String("mrAlterar")) {
            cbTipoUVE->SetItemIndex(texto(&QUVE, "uvetipo") == QLatin1String("P") ? 0 : 1);
            const std::pair<TEdit *, const char *> colunasPainel[] = {
                {EditUVEVUn, "uveun"},
                {EditUVEVMult, "uvemult"},
                {EditUVEVDiv, "uvedivunit"},
                {EditUVEVCodBar, "uvecodbar"},
                {EditUVEVPesoLiq, "uvepesoliq"},
                {EditUVEVPesoBruto, "uvepesobruto"},
                {EditUVEVAltura, "uvealtura"},
                {EditUVEVLargura, "uvelargura"},
                {EditUVEVProfundidade, "uveprofundidade"},
                {EditUVEVVolume, "uvevolume"},
                {EditUVEVLitros, "uvelitro"},
                {EditUVEVPercDifPreco, "uvepercdifpreco"},
                {EditUVEUsaQtdeFrac, "uvepermitirvendafracionada"},
                {EditUVEDispEtiq, "uvedispetiq"},
                {EditUVEEntr, "uvedispentr"},
                {EditUVEVDispVen, "uvedispven"},
                {EditUVEVDispFV, "uvedispfv"}};
            for (const auto &[e, coluna] : colunasPainel)
                e->SetText(campo(&QUVE, coluna)->Text());
            m_embalagemAlterada = descricao;
        } else if (resposta == QLatin1String("mrExcluir")) {
            QUVE.Delete();
            LimpaPainelEmbalagem();
        } else {
            LimpaPainelEmbalagem();
        }
    });
}

void TFormPro::OfereceTipoEmbalagem()
{
    // A row taken for change keeps the type it was loaded with.
    if (!m_embalagemAlterada.isEmpty())
        return;
    // The type offered is main (index 0) unless another row is already main, then the other type
    // (index 1).
    cbTipoUVE->SetItemIndex(0);
    const QString descricao = EditUVEVDes->Text();
    for (int i = 1; i <= kv::LinhasVisiveis(&QUVE); ++i)
        if (QUVE.ValueAt(i, campo(&QUVE, "uvedes")).toString() != descricao &&
            QUVE.ValueAt(i, campo(&QUVE, "uvetipo")).toString() == QLatin1String("P"))
            cbTipoUVE->SetItemIndex(1);
}

void TFormPro::ValidaEmbalagem()
{
    ValidarEdit::EditNaoVazio(EditUVEVDes, QStringLiteral("Informe a Embalagem."), true);
    ValidarEdit::EditNaoVazio(EditUVEVUn, QStringLiteral("Informe a Unidade."), true);
    ValidarEdit::EditNaoVazioMaiorQueZero(EditUVEVMult, QStringLiteral("Informe um Multiplicador maior que zero."),
                                          true);
    ValidarEdit::EditNaoVazioMaiorQueZero(EditUVEVDiv, QStringLiteral("Informe o divisor (P/conversão em unitário)."),
                                          true);
    const QString descricao = EditUVEVDes->Text();
    // The row being typed, under its new name or the one it was taken by.
    const auto outraLinha = [&](const QString &des) { return des != descricao && des != m_embalagemAlterada; };
    const QString codbar = EditUVEVCodBar->Text();
    // The barcode is checked against other products in the database and against the other rows of
    // this list, unless duplicates are allowed.
    if (!codbar.isEmpty() && !m_permiteDupliCodBarras) {
        const QVariantList achado = kv::EmbalagemComCodigoBarras(codbar, codigoProduto(), 0);
        if (achado.value(0).toInt() > 0 && achado.value(0).toInt() != codigoProduto())
            throw TExcecaoEdit(QStringLiteral("Este Código de Barras esta sendo usado no produto: ") +
                                   achado.value(0).toString() + QLatin1Char(' ') + achado.value(1).toString(),
                               EditUVEVCodBar, true);
        for (int i = 1; i <= kv::LinhasVisiveis(&QUVE); ++i)
            if (outraLinha(QUVE.ValueAt(i, campo(&QUVE, "uvedes")).toString()) &&
                QUVE.ValueAt(i, campo(&QUVE, "uvecodbar")).toString() == codbar)
                throw TExcecaoEdit(QStringLiteral("Código de Barras já está sendo utilizado."), EditUVEVCodBar, true);
    }
    ValidarEdit::EditNaoVazio(EditUVEVPesoLiq, QStringLiteral("Informe o Peso Líquido."), true);
    ValidarEdit::EditNaoVazio(EditUVEVPesoBruto, QStringLiteral("Informe o Peso Bruto."), true);
    ValidarEdit::EditNaoVazio(EditUVEVVolume, QStringLiteral("Informe o Volume."), true);
    const std::pair<TEdit *, const char *> flags[] = {{EditUVEUsaQtdeFrac, "Vende Quantidade Fracionada"},
                                                      {EditUVEDispEtiq, "Etiqueta Disponível"},
                                                      {EditUVEEntr, "Disponível para Entrada"},
                                                      {EditUVEVDispVen, "Disponível para Venda"},
                                                      {EditUVEVDispFV, "Disponível para Força de Vendas"}};
    for (const auto &[e, nome] : flags)
        ValidarEdit::EditSimOuNao(e, QString::fromUtf8(nome));
    // Only a packaging marked main needs the check that no other row is main.
    if (cbTipoUVE->ItemIndex() != 0)
        return;
    for (int i = 1; i <= kv::LinhasVisiveis(&QUVE); ++i) {
        const QString outra = QUVE.ValueAt(i, campo(&QUVE, "uvedes")).toString();
        if (outraLinha(outra) && QUVE.ValueAt(i, campo(&QUVE, "uvetipo")).toString() == QLatin1String("P"))
            throw Exception(QStringLiteral("A embalagem: ") + outra + QStringLiteral(" já é a embalagem principal."));
    }
}

void TFormPro::GravaEmbalagem()
{
    ExecutarAcao([this] {
        ValidaEmbalagem();
        // Every number is read before the row is touched: a malformed one
        // leaves the list as it was.
        const kv::Decimal mult = numero(EditUVEVMult, "Mult"), divisor = numero(EditUVEVDiv, "Divisor"),
                          pesoLiq = numero(EditUVEVPesoLiq, "Peso Líq."),
                          pesoBruto = numero(EditUVEVPesoBruto, "Peso Bruto"), volume = numero(EditUVEVVolume, "Volume"),
                          litros = numero(EditUVEVLitros, "Litros"), difPreco = numero(EditUVEVPercDifPreco, "%Dif.Pr");
        // The measures may be left empty (0), never be a text that is no number.
        const auto medida = [](TEdit *edit, const QString &rotulo) {
            return kv::NumeroDoControle(edit, rotulo).value_or(kv::Decimal());
        };
        const kv::Decimal altura = medida(EditUVEVAltura, QStringLiteral("Altura")),
                          largura = medida(EditUVEVLargura, QStringLiteral("Largura")),
                          profundidade = medida(EditUVEVProfundidade, QStringLiteral("Profundidade"));
        const QString descricao = EditUVEVDes->Text();
        // The row to change is the one named by the description, then the one taken for change;
        // with neither, a new row is appended. Renaming a taken "CX" to "CX12": "CX12" is not
        // found, "CX" is, and that row is edited.
        if (QUVE.IsEmpty() ||
            (!QUVE.Locate(QStringLiteral("uvedes"), descricao) &&
             (m_embalagemAlterada.isEmpty() || !QUVE.Locate(QStringLiteral("uvedes"), m_embalagemAlterada))))
            QUVE.Append();
        else
            QUVE.Edit();
        try {
            campo(&QUVE, "uvetipo")->SetAsString(cbTipoUVE->ItemIndex() == 0 ? QStringLiteral("P") : QStringLiteral("A"));
            campo(&QUVE, "uveprocod")->SetAsInteger(codigoProduto());
            campo(&QUVE, "uvecodbar")->SetAsString(EditUVEVCodBar->Text());
            campo(&QUVE, "uvedes")->SetAsString(descricao);
            campo(&QUVE, "uveun")->SetAsString(EditUVEVUn->Text());
            const std::pair<TEdit *, const char *> flags[] = {{EditUVEUsaQtdeFrac, "uvepermitirvendafracionada"},
                                                              {EditUVEDispEtiq, "uvedispetiq"},
                                                              {EditUVEEntr, "uvedispentr"},
                                                              {EditUVEVDispVen, "uvedispven"},
                                                              {EditUVEVDispFV, "uvedispfv"}};
            for (const auto &[e, coluna] : flags)
                campo(&QUVE, coluna)->SetAsString(e->Text());
            const std::pair<const char *, kv::Decimal> valores[] = {
                {"uvemult", mult},        {"uvedivunit", divisor}, {"uvepesoliq", pesoLiq},
                {"uvepesobruto", pesoBruto}, {"uvevolume", volume}, {"uvelitro", litros},
                {"uvepercdifpreco", difPreco},
                {"uvealtura", altura},
                {"uvelargura", largura},
                {"uveprofundidade", profundidade}};
            for (const auto &[coluna, v] : valores)
                campo(&QUVE, coluna)->SetAsDecimal(v);
            QUVE.Post();
        } catch (...) {
            QUVE.Cancel();
            throw;
        }
        LimpaPainelEmbalagem();
        kv::FocaSePossivel(EditUVEVDes);
    });
}

// --- supplier panel

void TFormPro::LimpaPainelFornecedor()
{
    for (TEdit *e : {EditFpeCod, EditFPEDes, EditFPEcodproforn, EditFPEMult, EditFPEFrete, EditFPEIPI, EditFPEST,
                     EditFPEOutrasDesp, EditFPEOutrasDespForn})
        e->Clear();
    MemoFornProDes->Clear();
    // The master quantity starts at 1, and every combo at its first choice.
    EditFPEqtMaster->SetText(QStringLiteral("1"));
    for (TComboBox *c : {cbFPETipo, cbFPEFreteTipo, cbFPEIPITipo, cbFPESTTipo, cbFPEOutrasDespTipo,
                         cbFPEOutrasDespFornTipo})
        c->SetItemIndex(0);
    // 0 means no supplier row is taken for change.
    m_fornecedorAlterado = 0;
}

std::array<TFormPro::CustoFornecedor, 5> TFormPro::CustosFornecedor() const
{
    // The five costs, each with its value edit, its type combo, its value and type columns and its
    // label; reading, loading and writing all go through this list in the same order.
    return {{{EditFPEFrete, cbFPEFreteTipo, "fpefrete", "fpefretetipovalor", "Frete"},
             {EditFPEIPI, cbFPEIPITipo, "fpeipi", "fpeipitipovalor", "IPI"},
             {EditFPEST, cbFPESTTipo, "fpest", "fpesttipovalor", "Subst. Tributária"},
             {EditFPEOutrasDesp, cbFPEOutrasDespTipo, "fpeoutrasdesp", "fpeoutrasdesptipovalor", "Outras Desp."},
             {EditFPEOutrasDespForn, cbFPEOutrasDespFornTipo, "fpeoutrasdespforn", "fpeoutrasdespforntipovalor",
              "Outras Desp. Fornecedor"}}};
}

void TFormPro::VerificaFornecedorExistente()
{
    ExecutarAcao([this] {
        const int codigo = EditFpeCod->Text().trimmed().toInt();
        // Asks only when the typed code is above 0, is not the supplier already taken, and is
        // found in the list.
        if (codigo <= 0 || codigo == m_fornecedorAlterado || !QueryFPE.Active() || QueryFPE.IsEmpty() ||
            !QueryFPE.Locate(QStringLiteral("fpeforparcod"), codigo))
            return;
        const QString resposta = RegistroExistente();
        if (resposta == QLatin1String("mrAlterar")) {
            EditFpeCod->SetText(texto(&QueryFPE, "fpeforparcod"));
            EditFPEDes->SetText(texto(&QueryFPE, "pardes"));
            EditFPEcodproforn->SetText(texto(&QueryFPE, "fpecodproforn"));
            EditFPEqtMaster->SetText(campo(&QueryFPE, "fpeqtmaster")->Text());
            cbFPETipo->SetItemIndex(texto(&QueryFPE, "fpetipo") == QLatin1String("P") ? 0 : 1);
            for (const CustoFornecedor &c : CustosFornecedor()) {
                // A stored type of "P" selects the first choice of the combo, anything else the
                // second.
                c.tipo->SetItemIndex(texto(&QueryFPE, c.colunaTipo) == QLatin1String("P") ? 0 : 1);
                c.valor->SetText(campo(&QueryFPE, c.coluna)->Text());
            }
            EditFPEMult->SetText(campo(&QueryFPE, "fpemult")->Text());
            MemoFornProDes->SetText(texto(&QueryFPE, "fpeprodes"));
            m_fornecedorAlterado = codigo;
        } else if (resposta == QLatin1String("mrExcluir")) {
            QueryFPE.Delete();
            LimpaPainelFornecedor();
        } else {
            LimpaPainelFornecedor();
        }
    });
}

void TFormPro::OfereceTipoFornecedor()
{
    // A supplier taken for change keeps the type it was loaded with.
    if (m_fornecedorAlterado != 0)
        return;
    cbFPETipo->SetItemIndex(0);
    const int codigo = EditFpeCod->Text().trimmed().toInt();
    // The type offered is main (index 0) unless another supplier is already main, then the other
    // type.
    for (int i = 1; i <= kv::LinhasVisiveis(&QueryFPE); ++i)
        if (QueryFPE.ValueAt(i, campo(&QueryFPE, "fpeforparcod")).toInt() != codigo &&
            QueryFPE.ValueAt(i, campo(&QueryFPE, "fpetipo")).toString() == QLatin1String("P"))
            cbFPETipo->SetItemIndex(1);
    // The scan leaves the list on its first row.
    if (QueryFPE.Active() && !QueryFPE.IsEmpty())
        QueryFPE.First();
}

void TFormPro::ValidaFornecedor()
{
    ValidarEdit::EditNaoVazioMaiorQueZero(EditFpeCod, QStringLiteral("Preencha o Código do Fornecedor"), true);
    ValidarEdit::EditNaoVazio(EditFPEcodproforn, QStringLiteral("Preencha o Código do produto nesse Fornecedor."),
                              true);
    ValidarEdit::EditNaoVazioMaiorQueZero(EditFPEqtMaster,
                                          QStringLiteral("Preencha a Qt. Master do produto nesse Fornecedor."), true);
    // The master quantity is a whole number: "12,5" is refused, never kept as 0.
    if (!kv::LeInteiroDigitado(EditFPEqtMaster->Text(), nullptr))
        throw TExcecaoEdit(ValorInvalidoCampo(QStringLiteral("Qt. Master")), EditFPEqtMaster, true);
    ValidarEdit::EditNaoVazioMaiorQueZero(EditFPEMult,
                                          QStringLiteral("Preencha o Multiplicador de Entrada para esse Fornecedor."),
                                          true);
    // Only a supplier marked main needs the check that no other one is main.
    if (cbFPETipo->ItemIndex() != 0)
        return;
    const int codigo = EditFpeCod->Text().trimmed().toInt();
    for (int i = 1; i <= kv::LinhasVisiveis(&QueryFPE); ++i) {
        const int outro = QueryFPE.ValueAt(i, campo(&QueryFPE, "fpeforparcod")).toInt();
        if (outro != codigo && outro != m_fornecedorAlterado &&
            QueryFPE.ValueAt(i, campo(&QueryFPE, "fpetipo")).toString() == QLatin1String("P"))
            throw TExcecaoEdit(QStringLiteral("O fornecedor: ") + QString::number(outro) + QStringLiteral(" - ") +
                                   QueryFPE.DisplayTextAt(i, campo(&QueryFPE, "pardes")) +
                                   QStringLiteral(" já é o fornecedor principal."),
                               cbFPETipo, true);
    }
}

void TFormPro::GravaFornecedor()
{
    ExecutarAcao([this] {
        ValidaFornecedor();
        const int codigo = EditFpeCod->Text().trimmed().toInt();
        const kv::Decimal mult = numero(EditFPEMult, "Multiplicador");
        // Costs are read before the row is touched: an empty edit becomes an invalid value that
        // clears its column, a malformed number stops the save here.
        std::vector<QVariant> valores;
        for (const CustoFornecedor &c : CustosFornecedor())
            valores.push_back(c.valor->Text().trimmed().isEmpty() ? QVariant()
                                                                  : QVariant::fromValue(numero(c.valor, c.rotulo)));
        int qtMaster = 0;
        // The master quantity was already checked by ValidaFornecedor as a whole number.
        kv::LeInteiroDigitado(EditFPEqtMaster->Text(), &qtMaster);
        // The row to change is the one with the typed code, then the one taken for change; with
        // neither, a new row is appended.
        if (QueryFPE.IsEmpty() ||
            (!QueryFPE.Locate(QStringLiteral("fpeforparcod"), codigo) &&
             (m_fornecedorAlterado == 0 || !QueryFPE.Locate(QStringLiteral("fpeforparcod"), m_fornecedorAlterado))))
            QueryFPE.Append();
        else
            QueryFPE.Edit();
        try {
            campo(&QueryFPE, "fpeempparcod")->SetAsInteger(CodigoEmpresa);
            campo(&QueryFPE, "fpecodproforn")->SetAsString(EditFPEcodproforn->Text());
            campo(&QueryFPE, "fpeqtmaster")->SetAsInteger(qtMaster);
            // i follows valores, filled in the same order as CustosFornecedor.
            size_t i = 0;
            for (const CustoFornecedor &c : CustosFornecedor()) {
                campo(&QueryFPE, c.colunaTipo)->SetAsString(TipoValor(c.tipo));
                if (valores[i].isValid())
                    campo(&QueryFPE, c.coluna)->SetAsDecimal(valores[i].value<kv::Decimal>());
                else
                    campo(&QueryFPE, c.coluna)->Clear();
                ++i;
            }
            campo(&QueryFPE, "fpeforparcod")->SetAsInteger(codigo);
            campo(&QueryFPE, "fpetipo")->SetAsString(cbFPETipo->ItemIndex() == 0 ? QStringLiteral("P")
                                                                                   : QStringLiteral("A"));
            campo(&QueryFPE, "fpemult")->SetAsDecimal(mult);
            campo(&QueryFPE, "fpeprodes")->SetAsString(MemoFornProDes->Text());
            QueryFPE.Post();
        } catch (...) {
            // Any failure while filling the row cancels it, leaving the list as it was.
            QueryFPE.Cancel();
            throw;
        }
        LimpaPainelFornecedor();
        kv::FocaSePossivel(EditFpeCod);
    });
}

QString TFormPro::TipoValor(const TComboBox *combo)
{
    // The first combo choice is stored as "P", any other as "V".
    return combo->ItemIndex() == 0 ? QStringLiteral("P") : QStringLiteral("V");
}

// --- batches and consultation

void TFormPro::AbreLote()
{
    ExecutarAcao([this] {
        // Nothing happens when the product has no batch rows.
        if (!QLote.Active() || QLote.IsEmpty())
            return;
        if (kv::ContagemEstoqueAberta(CodigoEmpresa)) {
            Mensagem(QStringLiteral("Não é possível alterar o Lote enquanto estiver aberto o processo de contagem de "
                                    "estoque."),
                     8);
            return;
        }
        // The code of the current batch row is read before the batch form is shown.
        const int lote = campo(&QLote, "lotecod")->AsInteger();
        kv::MostraTela(QStringLiteral("TFormLote"));
        // If the form was not created, there is nothing to load.
        if (!FormLote)
            return;
        // The batch form is reopened on that one batch, its first parameter being the batch code.
        FormLote->QueryLote.Close();
        FormLote->QueryLote.Params[0].SetAsInteger(lote);
        FormLote->QueryLote.Open();
    });
}

