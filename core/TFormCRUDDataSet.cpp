/*
 * Ties the CRUD form to the data source the screen supplies. CriarControle stores it, and
 * FormCreate opens it empty and chains the form's handlers behind the dataset's and data source's
 * existing ones. After that, each scroll or state change moves the screen between inserting,
 * altering and consulting.
 */
#include "core/TFormCRUDDataSet.h"

#include "core/RotinasCompartilhadas.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"

TFormCRUDDataSet::TFormCRUDDataSet(QWidget *parent) : TFormBaseCRUD(parent)
{
    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
}

TFormCRUDDataSet::~TFormCRUDDataSet() = default;

std::unique_ptr<TControleCRUD> TFormCRUDDataSet::CriarControle()
{
    // m_dataSource is set only here, so CriarControle must have run before FormCreate dereferences
    // it.
    m_dataSource = CriarDataSource();
    return std::make_unique<TControleCRUD>(m_dataSource);
}

bool TFormCRUDDataSet::RegistroInformado()
{
    // False while there is no controller yet, so it can be asked before creation.
    return Controle() && Controle()->TemRegistro();
}

void TFormCRUDDataSet::FormCreate(TObject *Sender)
{
    TFormBaseCRUD::FormCreate(Sender);
    Controle()->AbrirVazio();

    TDataSet *ds = m_dataSource->DataSet();
    m_aoRolarAnterior = ds->AfterScroll;
    ds->AfterScroll = [this](TDataSet *d) { AoRolarRegistro(d); };
    m_aoMudarEstadoAnterior = m_dataSource->OnStateChange;
    m_dataSource->OnStateChange = [this](TDataSource *s) { AoMudarEstadoDados(s); };
}

void TFormCRUDDataSet::FormShow(TObject *Sender)
{
    TFormBaseCRUD::FormShow(Sender);
    Controle()->AbrirVazio();
}

void TFormCRUDDataSet::AoRolarRegistro(TDataSet *DataSet)
{
    if (m_aoRolarAnterior)
        m_aoRolarAnterior(DataSet);
    if (EstadoCRUD1.aoMudarDeRegistro)
        EstadoCRUD1.aoMudarDeRegistro(DataSet);
    MostraCodigo(this, DataSet);
    // Calling the state handler here also reruns the data source's previous OnStateChange on every
    // scroll.
    AoMudarEstadoDados(m_dataSource);
}

void TFormCRUDDataSet::AoMudarEstadoDados(TDataSource *Sender)
{
    if (m_aoMudarEstadoAnterior)
        m_aoMudarEstadoAnterior(Sender);
    switch (m_dataSource->DataSet()->State()) {
    case dsInsert:
        EntrarInclusao();
        break;
    case dsEdit:
        EntrarAlteracao();
        break;
    case dsBrowse:
        EntrarConsulta();
        break;
    default:
        break;
    }
}
