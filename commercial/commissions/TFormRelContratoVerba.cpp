/*
 * Builds the window of the allowance contract listing and passes its filters to the
 * th_contrato_verba report. The constructor lays out the period at the server's date, a supplier
 * lookup, and choices for status, sort order and format. bbImprimirClick reads all of them at
 * click time and turns them into report parameters. The destructor clears the global pointer only
 * while it still names this window.
 */
#include "commercial/commissions/TFormRelContratoVerba.h"

#include "core/RotinasForm.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/TRelatorioJasper.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormRelContratoVerba *FormRelContratoVerba = nullptr;

TFormRelContratoVerba::TFormRelContratoVerba(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormRelContratoVerba"));
    SetKeyPreview(true);
    resize(560, 360);
    kv::PainelTituloEm(this, QStringLiteral("RELAÇÃO DE CONTRATO VERBA [v26.04.10.1]"));
    auto *filtros = new TGroupBox(this, QStringLiteral("Filtros"));
    filtros->SetName(QStringLiteral("GroupBoxFiltros"));
    filtros->SetAlign(alClient);
    kv::RotuloEm(filtros, "De", 8, 20);
    Dti = kv::DataEm(filtros, "Dti", 8, 36);
    kv::RotuloEm(filtros, "Até", 140, 20);
    Dtf = kv::DataEm(filtros, "Dtf", 140, 36);
    for (TDateTimePicker *d : {Dti, Dtf})
        d->SetDateTime(DataHoraServidor());
    // The code query finds the partner only when it is also a supplier. The search query uses
    // inner joins, so a supplier whose municipality code has no mun row does not appear in the
    // search list.
    Fornecedor = kv::CodigoComLookup(
        filtros, "EditForn", "Fornecedor", 8, 66,
        ProvedorSQL(QStringLiteral("Select pardes from par join forn on parcod = :0 and parcod = forparcod Order By "
                                   "pardes"),
                    QStringLiteral("Select parcod,pardes as Descrição, parfan as Fantasia, parcnpjcpf as CNPJ, parierg "
                                   "as IE, mundes as Município, munufsigla as UF from par join forn on pardes like :0 "
                                   "and parcod = forparcod join mun on parmuncod=muncod Order By pardes")));
    Fornecedor.botao->SetName(QStringLiteral("bbForn"));
    Fornecedor.descricao->SetName(QStringLiteral("EditFornDes"));
    rgStatus = kv::EscolhaEm(filtros, "rgStatus", "Status",
                             {QStringLiteral("Ativos"), QStringLiteral("Inativos"), QStringLiteral("Todos")}, 0, 8,
                             112, 260, 3);
    // Sent as P_ORDEM one-based: Data 1, Tipo 2, Fornecedor 3.
    rgOrdem = kv::EscolhaEm(filtros, "rgOrdem", "Ordenar por",
                            {QStringLiteral("Data"), QStringLiteral("Tipo"), QStringLiteral("Fornecedor")}, 0, 276, 112,
                            260, 3);
    RGFormato = kv::EscolhaEm(filtros, "RGFormato", "Formato",
                              {QStringLiteral("Visualização"), QStringLiteral("PDF"), QStringLiteral("Excel(XLS)")}, 0,
                              8, 170, 360, 3);
    bbImprimir = new TBitBtn(filtros, QStringLiteral("&Imprimir"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->SetBounds(380, 180, 110, 28);
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

TFormRelContratoVerba::~TFormRelContratoVerba()
{
    if (FormRelContratoVerba == this)
        FormRelContratoVerba = nullptr;
}

void TFormRelContratoVerba::bbImprimirClick(TObject *)
{
    // Unlike the other period reports, the dates go to this report as text in dd/MM/yyyy form, not
    // as date parameters.
    const QString formato = QStringLiteral("dd/MM/yyyy");
    bool numero = false;
    // toInt reports through numero whether the text was a number. "42" gives 42, while "" or "4a"
    // give numero false.
    const int fornecedor = Fornecedor.codigo->Text().trimmed().toInt(&numero);
    TRelatorioVisualizador relatorio(QStringLiteral("th_contrato_verba"));
    relatorio.AdicionaParametro(QStringLiteral("P_DTDE"), Dti->Date().toString(formato));
    relatorio.AdicionaParametro(QStringLiteral("P_DTATE"), Dtf->Date().toString(formato));
    // The supplier's code is a filter: no number there means every supplier.
    relatorio.AdicionaParametroInteiro(QStringLiteral("P_FORN"), numero ? fornecedor : 0);
    relatorio.AdicionaParametroInteiro(QStringLiteral("P_STA"), rgStatus->ItemIndex());
    relatorio.AdicionaParametroInteiro(QStringLiteral("P_ORDEM"), rgOrdem->ItemIndex() + 1);
    relatorio.Executa(RGFormato->ItemIndex());
}
