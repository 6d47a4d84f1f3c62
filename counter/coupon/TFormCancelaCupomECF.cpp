#include "counter/coupon/TFormCancelaCupomECF.h"

#include "core/Mensagem.h"
#include "core/RotinasBematech.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "counter/coupon/ECFVirtualEstacao.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QVariantList>

#include <memory>

TFormCancelaCupomECF *FormCancelaCupomECF = nullptr;

namespace {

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
    // The software printer is not reached through the maker's library.
    if (const QString aviso = kv::AvisoECFVirtualEstacao(); !aviso.isEmpty()) {
        tbGerar->SetEnabled(false);
        Mensagem(aviso, 8);
        return;
    }
    QString numero;
    const bool lido = VerificaRetornoBematech(NumeroCupomBematech(numero));
    // A NAK here ends the application.
    if (!StatusImpressoraMFD() || !lido)
        return;
    Edit_cupom->SetText(numero);
    bool valido = false;
    const int cupom = numero.toInt(&valido);
    if (!valido)
        return;
    const std::unique_ptr<TQuery> nota =
        AbreConsulta(QStringLiteral("select nfnum, nfserie, nfparcod, pardes, nfvc from nf join par on parcod = "
                                    "nfparcod where nf_num_cupom =:0 and nfempparcod =:1 Limit 1"),
                     QVariantList{cupom, CodigoEmpresa});
    if (nota->IsEmpty())
        return;
    auto texto = [&nota](const char *coluna) { return nota->FieldByName(QString::fromLatin1(coluna))->AsString(); };
    edit_nfnum->SetText(texto("nfnum"));
    edit_nfserie->SetText(texto("nfserie"));
    edit_nfparcod->SetText(texto("nfparcod"));
    Edit_pardes->SetText(texto("pardes"));
    Edit_nfvc->SetText(nota->FieldByName(QStringLiteral("nfvc"))->AsDecimal().format(u"#,##0.00"));
}

void TFormCancelaCupomECF::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    if (Key == VK_F1)
        Application().HelpContext(0);
    else
        TFormBase::FormKeyDown(Sender, Key, Shift);
}

void TFormCancelaCupomECF::tbGerarClick(TObject *)
{
    if (edit_nfnum->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Esse cupom não está associado a nenhuma nota fiscal"), 4);
        return;
    }
    if (Mensagem(QStringLiteral("Tem certeza que deseja cancelar esse cupom?"), 16) != mrYes)
        return;
    if (!VerificaRetornoBematech(CancelaCupomBematech()))
        return;
    const std::optional<QStringList> status = StatusImpressoraMFD();
    if (status && !status->isEmpty())
        Mensagem(status->join(QStringLiteral("\r\n")), 8);
}
