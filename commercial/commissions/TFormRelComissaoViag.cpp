/*
 * Builds the trip commission report window and passes its filters to the th_comissao_motorista
 * report. The window has no queries of its own. The constructor lays out the period at the
 * server's date, company and driver code lookups, a sort order list, a format choice and the print
 * button. bbImprimirClick reads every control only at click time, so nothing it sends is cached
 * between prints. The destructor clears the global pointer only while it still names this window.
 */
#include "commercial/commissions/TFormRelComissaoViag.h"

#include "core/RotinasForm.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/TRelatorioJasper.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormRelComissaoViag *FormRelComissaoViag = nullptr;

TFormRelComissaoViag::TFormRelComissaoViag(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormRelComissaoViag"));
    SetCaption(QStringLiteral("Relatório Comissão Por Viagem"));
    SetKeyPreview(true);
    resize(520, 340);
    kv::PainelTituloEm(this, QStringLiteral("RELATÓRIO COMISSÃO POR VIAGEM [v17.04.11.1]"));
    auto *filtros = new TGroupBox(this, QStringLiteral("Filtros"));
    filtros->SetName(QStringLiteral("GroupBoxFiltros"));
    filtros->SetAlign(alClient);
    kv::RotuloEm(filtros, "De", 8, 20);
    Dti = kv::DataEm(filtros, "Dti", 8, 36);
    kv::RotuloEm(filtros, "Até", 140, 20);
    Dtf = kv::DataEm(filtros, "Dtf", 140, 36);
    // Both dates start at the server's date and time.
    for (TDateTimePicker *d : {Dti, Dtf})
        d->SetDateTime(DataHoraServidor());
    // Captures the group box rather than the form, so each lookup is parented to the filters box
    // at x 8 and the given y. Its first query returns the description of the code typed as :0, and
    // the second searches descriptions with a like pattern.
    const auto filtro = [filtros](const char *nome, const char *rotulo, int y, const char *botao,
                                  const char *descricao, const char *porCodigo, const char *busca) {
        kv::CodigoBusca c = kv::CodigoComLookup(filtros, nome, rotulo, 8, y,
                                                ProvedorSQL(QString::fromUtf8(porCodigo), QString::fromUtf8(busca)));
        c.botao->SetName(QString::fromLatin1(botao));
        c.descricao->SetName(QString::fromLatin1(descricao));
        return c;
    };
    Empresa = filtro("EditEmp", "Empresa", 66, "bbEmp", "EditEmpDes",
                     "select pardes as Descrição from emp join par on parcod = empparcod where parcod =:0 ",
                     "select parcod as Código, pardes as Descrição from emp join par on parcod = empparcod where "
                     "cast(pardes as varchar(254)) like :0 order by pardes");
    Motorista = filtro("EditMot", "Motorista", 110, "bbMot", "EditMotDes",
                       "select pardes as Descrição from mot join par on parcod = motparcod where parcod =:0 ",
                       "select parcod as Código, pardes as Descrição from mot join par on parcod = motparcod where "
                       "cast(pardes as varchar(254)) like :0 order by pardes");
    kv::RotuloEm(filtros, "Ordenar por:", 8, 156);
    cbOrdem = new TComboBox(filtros);
    cbOrdem->SetName(QStringLiteral("cbOrdem"));
    cbOrdem->setGeometry(8, 172, 200, 22);
    // The order of these items sets the number sent as P_CLASSIF, so inserting or moving one
    // changes which ordering the report receives.
    cbOrdem->addItems({QStringLiteral("Motorista"), QStringLiteral("Cliente"), QStringLiteral("Filial"),
                       QStringLiteral("Dt.Emissão"), QStringLiteral("Nota Fiscal"), QStringLiteral("Carregamento")});
    // The first item, Motorista, is selected by default, so a print without a choice sorts by
    // driver.
    cbOrdem->setCurrentIndex(0);
    RGFormato = kv::EscolhaEm(filtros, "RGFormato", "Formato",
                              {QStringLiteral("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")}, 0,
                              8, 204, 360, 3);
    bbImprimir = new TBitBtn(filtros, QStringLiteral("&Imprimir"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->SetBounds(380, 214, 110, 28);
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

TFormRelComissaoViag::~TFormRelComissaoViag()
{
    if (FormRelComissaoViag == this)
        FormRelComissaoViag = nullptr;
}

void TFormRelComissaoViag::bbImprimirClick(TObject *)
{
    TRelatorioVisualizador relatorio(QStringLiteral("th_comissao_motorista"));
    relatorio.AdicionaParametroData(QStringLiteral("P_DTDE"), Dti->DateTime());
    relatorio.AdicionaParametroData(QStringLiteral("P_DTATE"), Dtf->DateTime());
    // The codes as typed: the lookups let only digits in, and an empty
    // field goes as "0".
    relatorio.AdicionaParametro(QStringLiteral("P_EMP"), Empresa.codigo->Text().trimmed());
    // The driver code goes the same way as the company code, as trimmed text and not as an
    // integer.
    relatorio.AdicionaParametro(QStringLiteral("P_MOT"), Motorista.codigo->Text().trimmed());
    // One-based position of the chosen order: Motorista 1, Cliente 2, Filial 3, Dt.Emissão 4, Nota
    // Fiscal 5, Carregamento 6.
    relatorio.AdicionaParametroInteiro(QStringLiteral("P_CLASSIF"), cbOrdem->currentIndex() + 1);
    // The format's position is passed on: 0 Visualização, 1 PDF, 2 Excel(XLS).
    relatorio.Executa(RGFormato->ItemIndex());
}
