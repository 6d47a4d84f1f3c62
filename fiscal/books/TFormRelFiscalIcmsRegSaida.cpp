/*
 * Builds the ICMS exits relation form entirely in code: order, period, date kind, origin, a
 * company lookup and an output format. On print, the controls' item indexes and texts are gathered
 * into an EscolhasRegistroSaida and handed to RodaRegistroSaida, which does the querying and
 * output. The combo and radio choices travel only as indexes, so the order of each item list built
 * here is the meaning the runner receives. The company starts as the session's company and both
 * dates as the server's day.
 */
#include "fiscal/books/TFormRelFiscalIcmsRegSaida.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "fiscal/books/RelatoriosFiscais.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormRelFiscalIcmsRegSaida *FormRelFiscalIcmsRegSaida = nullptr;

TFormRelFiscalIcmsRegSaida::TFormRelFiscalIcmsRegSaida(QWidget *parent)
    : TFormBase(parent)
{
    SetName(QStringLiteral("FormRelFiscalIcmsRegSaida"));
    SetCaption(QStringLiteral("Fiscal - Relação de Registros de Saída ICMS"));
    resize(460, 330);
    // Each label is a fixed 120 by 16 box at the given corner and is parented to the form; no
    // pointer to it is kept.
    auto rotulo = [this](const QString &texto, int x, int y) { (new TLabel(this, texto))->SetBounds(x, y, 120, 16); };

    rotulo(QStringLiteral("Ordenar por:"), 8, 8);
    cbOrdem = new TComboBox(this);
    cbOrdem->SetName(QStringLiteral("cbOrdem"));
    cbOrdem->SetItems({QStringLiteral("Natureza"), QStringLiteral("Dt.Entrada"), QStringLiteral("Nota Fiscal"),
                       QStringLiteral("Alíq.ICMS")});
    cbOrdem->SetItemIndex(0);
    cbOrdem->SetBounds(8, 24, 140, 22);
    rotulo(QStringLiteral("De"), 160, 8);
    Dti = new TDateTimePicker(this);
    Dti->SetName(QStringLiteral("Dti"));
    Dti->SetBounds(160, 24, 110, 22);
    rotulo(QStringLiteral("Até"), 280, 8);
    Dtf = new TDateTimePicker(this);
    Dtf->SetName(QStringLiteral("Dtf"));
    Dtf->SetBounds(280, 24, 110, 22);
    rotulo(QStringLiteral("Tipo de Data"), 8, 52);
    cbTipoDt = new TComboBox(this);
    cbTipoDt->SetName(QStringLiteral("cbTipoDt"));
    cbTipoDt->SetItems({QStringLiteral("Dt.Entrada"), QStringLiteral("Dt.Saída")});
    cbTipoDt->SetItemIndex(0);
    cbTipoDt->SetBounds(8, 68, 140, 22);
    rgOrigem = new TRadioGroup(this, QStringLiteral("Origem"));
    rgOrigem->setObjectName(QStringLiteral("rgOrigem"));
    rgOrigem->SetItems({QStringLiteral("Todos"), QStringLiteral("Estadual"), QStringLiteral("Interestadual"),
                        QStringLiteral("Exterior")});
    rgOrigem->SetItemIndex(0);
    rgOrigem->setGeometry(160, 52, 230, 100);
    rotulo(QStringLiteral("Empresa"), 8, 160);
    EditEmp = new TEdit(this);
    EditEmp->SetName(QStringLiteral("EditEmp"));
    EditEmp->SetBounds(8, 176, 70, 22);
    bbEmp = new TButton(this, QStringLiteral("..."));
    bbEmp->SetName(QStringLiteral("bbEmp"));
    bbEmp->SetBounds(80, 176, 24, 22);
    EditEmpDes = new TEdit(this);
    EditEmpDes->SetName(QStringLiteral("EditEmpDes"));
    EditEmpDes->SetReadOnly(true);
    EditEmpDes->SetBounds(108, 176, 280, 22);
    rgFormato = new TRadioGroup(this, QStringLiteral("Formato"));
    rgFormato->setObjectName(QStringLiteral("rgFormato"));
    rgFormato->SetItems({QStringLiteral("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")});
    rgFormato->SetItemIndex(0);
    rgFormato->setGeometry(8, 206, 380, 60);
    bbImprimir = new TButton(this, QStringLiteral("&Imprimir"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->SetBounds(8, 274, 100, 26);
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };

    // The lookup ties the code edit, its read-only description box and the "..." button together.
    // The first statement fetches the description for a typed code bound to :0. The second
    // searches by description with :0 in a LIKE, ordered by name. Both join par with emp, so only
    // partners that are companies are offered.
    new TCriadorLookup(EditEmp, {EditEmpDes}, bbEmp,
                       ProvedorSQL(QStringLiteral("select pardes as Descrição from emp join par on parcod = empparcod "
                                                  "where parcod =:0 "),
                                   QStringLiteral("select parcod as Código, pardes as Descrição from emp join par on "
                                                  "parcod = empparcod where cast(pardes as varchar(254)) like :0 "
                                                  "order by pardes")));
    // Both dates come from the server's clock rather than the workstation's, so a run with
    // untouched dates covers that single day.
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
    EditEmp->SetText(QString::number(CodigoEmpresa));
}

void TFormRelFiscalIcmsRegSaida::bbImprimirClick(TObject *)
{
    kv::fiscal::EscolhasRegistroSaida e;
    e.tipoData = cbTipoDt->ItemIndex();
    e.inicio = Dti->Date();
    e.fim = Dtf->Date();
    e.empresa = EditEmp->Text();
    e.origem = rgOrigem->ItemIndex();
    e.ordem = cbOrdem->ItemIndex();
    e.formato = rgFormato->ItemIndex();
    kv::fiscal::RodaRegistroSaida(e);
}
