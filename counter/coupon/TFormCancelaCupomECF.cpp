/*
 * Implements the coupon-cancellation form. When it opens, it asks the maker's library for the
 * printer's last coupon number and serial, finds the single invoice of the current company
 * recorded on that coupon, fills the read-only edits and keeps the invoice code in m_nota. The
 * cancel button builds the workstation's printer on first use through ConfiguraECF. It then
 * rechecks the coupon against m_nota under the printer's full serial and passes the cancellation
 * to the shared routine. After a success it clears the invoice fields and m_nota. The destructor
 * resets the global FormCancelaCupomECF only when that global still points at this instance.
 */
#include "counter/coupon/TFormCancelaCupomECF.h"

#include "core/Mensagem.h"
#include "core/RotinasBematech.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "counter/coupon/CupomVendaECF.h"
#include "counter/coupon/CuponsNotasECF.h"
#include "counter/coupon/ECFVirtualEstacao.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/virtual/TRURoECFVirtual.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QVariantList>

#include <memory>

TFormCancelaCupomECF *FormCancelaCupomECF = nullptr;

namespace {

// Places a caption 18 pixels above a read-only edit of the same width. An empty caption places the
// edit alone, as for the customer name beside its code.
TEdit *edicao(QWidget *pai, const char *nome, const QString &rotulo, int x, int y, int largura)
{
    if (!rotulo.isEmpty()) {
        auto *r = new TLabel(pai, rotulo);
        r->SetBounds(x, y, largura, 16);
    }
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 18, largura, 22);
    e->SetReadOnly(true);
    return e;
}

} // namespace

TFormCancelaCupomECF::TFormCancelaCupomECF(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCancelaCupomECF"));
    SetCaption(QStringLiteral("Cancelameto de Cupom Fiscal"));
    SetKeyPreview(true);
    resize(560, 330);

    PanelTitulo = new TPanel(this, QStringLiteral("CANCELAMENTO DE CUPOM FISCAL"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(30);
    PanelTitulo->SetColor(clGray);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    tbGerar = new TToolButton(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Cancelar Cupom"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                              QStringLiteral("Conteúdo de Ajudas"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"), QStringLiteral("Retorna"));

    GroupBox1 = new TGroupBox(this, QStringLiteral("Último Cupom"));
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetBounds(8, 90, 544, 200);
    Edit_cupom = edicao(GroupBox1, "Edit_cupom", QStringLiteral("Nº Cupom"), 8, 20, 90);
    edit_nfnum = edicao(GroupBox1, "edit_nfnum", QStringLiteral("Nº Nota"), 106, 20, 90);
    edit_nfserie = edicao(GroupBox1, "edit_nfserie", QStringLiteral("Série"), 204, 20, 60);
    Edit_nfvc = edicao(GroupBox1, "Edit_nfvc", QStringLiteral("Valor"), 272, 20, 110);
    edit_nfparcod = edicao(GroupBox1, "edit_nfparcod", QStringLiteral("Cliente"), 8, 64, 90);
    Edit_pardes = edicao(GroupBox1, "Edit_pardes", QString(), 106, 64, 428);
    auto *rotuloMotivo = new TLabel(GroupBox1, QStringLiteral("Motivo"));
    rotuloMotivo->SetBounds(8, 108, 90, 16);
    Motivo = new TMemo(GroupBox1);
    Motivo->SetName(QStringLiteral("Motivo"));
    Motivo->SetBounds(8, 126, 526, 64);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbGerar->OnClick = [this](TObject *s) { tbGerarClick(s); };
    tbAjuda->OnClick = [](TObject *) {};
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormCancelaCupomECF::~TFormCancelaCupomECF()
{
    if (FormCancelaCupomECF == this)
        FormCancelaCupomECF = nullptr;
}

void TFormCancelaCupomECF::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // The software printer's cancellations are made in "Utilitário ECF".
    if (const QString aviso = kv::AvisoECFVirtualEstacao(); !aviso.isEmpty()) {
        // With the software printer active, the button is disabled and no coupon is read, so
        // m_nota stays 0 and the fields stay empty.
        tbGerar->SetEnabled(false);
        Mensagem(aviso, 8);
        return;
    }
    CarregaUltimoCupom();
}

void TFormCancelaCupomECF::ConfiguraECF()
{
    // Made at the first cancellation: opening the form reads the printer
    // through the maker's library only.
    if (!RURoECF1) {
        auto ecf = std::make_unique<TRURoECF>();
        // The printer is prepared before ownership moves into RURoECF1. If preparation throws,
        // RURoECF1 stays null and the software printer is not made, so the next call starts over.
        kv::PreparaECFEstacao(*ecf, false);
        RURoECFVirtual1 = std::make_unique<TRURoECFVirtual>();
        RURoECF1 = std::move(ecf);
    }
    // This runs on every call, not only the first, so settings changed at the workstation between
    // two cancellations reach the existing objects.
    kv::ConfiguraECFEstacao(*RURoECF1, *RURoECFVirtual1, kv::LeConfiguracaoECFEstacao());
}

void TFormCancelaCupomECF::CarregaUltimoCupom()
{
    // Every field and m_nota are reset first. Any early return below therefore leaves the form
    // with no invoice, and tbGerarClick refuses to cancel.
    for (TEdit *e : {Edit_cupom, edit_nfnum, edit_nfserie, edit_nfparcod, Edit_pardes, Edit_nfvc})
        e->SetText(QString());
    m_nota = 0;
    QString numero;
    // The coupon number is read first and the printer status checked after. A failure of either
    // leaves the form empty.
    const bool lido = VerificaRetornoBematech(NumeroCupomBematech(numero));
    // A NAK here ends the application.
    if (!StatusImpressoraMFD() || !lido)
        return;
    Edit_cupom->SetText(numero);
    bool valido = false;
    // The edit keeps the raw text from the library. Only a trimmed whole number is used for the
    // lookup, so text with surrounding spaces or a non-number stops here.
    const int cupom = numero.trimmed().toInt(&valido);
    if (!valido)
        return;
    // The coupon's invoice is the one recorded on that coupon of this
    // printer (the library gives the first 15 characters of its serial):
    // another printer's coupon of the same number is another sale.
    QString serie;
    if (!VerificaRetornoBematech(NumeroSerieBematech(serie)) || serie.trimmed().isEmpty())
        return;
    // Joins the coupon record to its invoice and customer. The company filter keeps other
    // companies' invoices out, and ordering by nfcod makes the single result deterministic.
    const std::unique_ptr<TQuery> nota = AbreConsulta(
        QStringLiteral("select nfcod, nfnum, nfserie, nfparcod, pardes, nfvc from nfecf join nf on nfcod = nfecfnfcod "
                       "join par on parcod = nfparcod where nfecfcupom = :0 and rtrim(left(nfecfnumserie, 15)) = :1 "
                       "and nfempparcod = :2 order by nfcod"),
        QVariantList{cupom, serie.trimmed(), CodigoEmpresa});
    // Two invoices on it: which one is the printer's cannot be told here.
    if (nota->IsEmpty() || nota->RecordCount() > 1)
        return;
    auto texto = [&nota](const char *coluna) { return nota->FieldByName(QString::fromLatin1(coluna))->AsString(); };
    edit_nfnum->SetText(texto("nfnum"));
    edit_nfserie->SetText(texto("nfserie"));
    edit_nfparcod->SetText(texto("nfparcod"));
    Edit_pardes->SetText(texto("pardes"));
    // The value is shown with thousands grouping and two decimals, following the pattern #,##0.00.
    Edit_nfvc->SetText(nota->FieldByName(QStringLiteral("nfvc"))->AsDecimal().format(u"#,##0.00"));
    // m_nota is set last, after the single matching invoice is shown, so it always names the
    // invoice the edits display.
    m_nota = nota->FieldByName(QStringLiteral("nfcod"))->AsInteger();
}

void TFormCancelaCupomECF::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    // F1 opens help context 0. Every other key goes to the base form.
    if (Key == VK_F1)
        Application().HelpContext(0);
    else
        TFormBase::FormKeyDown(Sender, Key, Shift);
}

void TFormCancelaCupomECF::tbGerarClick(TObject *)
{
    // Both a remembered invoice code and a shown invoice number are required. Either missing means
    // the last coupon had no single invoice of this company.
    if (m_nota <= 0 || edit_nfnum->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Esse cupom não está associado a nenhuma nota fiscal"), 4);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja cancelar esse cupom?"), 16) != mrYes)
        return;
    // The coupon never goes without its invoice: through the workstation's
    // printer as "Utilitário ECF" sets it up, the invoice's checks come
    // first, the printer's last coupon must still be the one shown, and the
    // invoice is cancelled once the printer says it cancelled the coupon.
    const QString cupom = Edit_cupom->Text();
    try {
        // The printer is built or reconfigured first. The check below compares m_nota with the
        // invoice recorded under this printer object's full serial, not the 15 characters the
        // library gave. A mismatch stops before the printer is asked to cancel anything.
        ConfiguraECF();
        // The invoice as recorded on the coupon under the printer's whole
        // serial.
        if (kv::NotaDoCupom(cupom, RURoECF1->NumSerie()) != m_nota)
            throw Exception(QStringLiteral("O cupom %1 da impressora %2 não está registrado na nota %3.\nNão é "
                                           "possível realizar o cancelamento")
                                .arg(cupom.trimmed(), RURoECF1->NumSerie(), edit_nfnum->Text().trimmed()));
        // ConfiguraECF is passed to the shared routine as a callback. The routine's boolean result
        // selects which of the two messages below is shown.
        if (kv::CancelaUltimoCupomNota(*RURoECF1, m_nota, cupom, [this] { ConfiguraECF(); })) {
            Mensagem(kv::CupomCancelado(m_nota, cupom), 8);
            // Only the invoice fields are cleared; the coupon number stays visible. With m_nota at
            // 0, a second click reports that the coupon has no invoice.
            for (TEdit *e : {edit_nfnum, edit_nfserie, edit_nfparcod, Edit_pardes, Edit_nfvc})
                e->SetText(QString());
            m_nota = 0;
        } else {
            Mensagem(kv::CupomNaoCancelado(m_nota, cupom), 4);
        }
    } catch (const EAbort &) {
        // The cashier stopped at a question about the printer's steps.
    } catch (const std::exception &e) {
        // Any standard exception is reported with the text that MensagemDeECF derives from it.
        Mensagem(QStringLiteral("Erro ao cancelar cupom.\n") + MensagemDeECF(e), 4);
    }
}
