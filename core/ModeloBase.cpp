/*
 * Base of the register models. Iniciar runs the descendant's Configurar and fills an empty table
 * name from the class name. Gravar checks the required fields, draws a key for an inserted row and
 * posts it. Messages about empty required fields and the descendants' own refusals gather in one
 * list until RetirarErros hands them over.
 */
#include "core/ModeloBase.h"

#include "core/SqlHelpers.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace kv {

bool CampoObrigatorioVazio(const TField *campo)
{
    return IsTextLikeType(campo->DataType()) ? campo->AsString().isEmpty() : campo->IsNull();
}

QString MensagemCampoObrigatorio(const TField *campo)
{
    return QStringLiteral("É obrigatório o preenchimento do campo \"%1\"").arg(campo->DisplayLabel());
}

QStringList CamposObrigatoriosVazios(TDataSet *dataSet)
{
    QStringList mensagens;
    if (!dataSet)
        return mensagens;
    // Focus moves to every field, required or not, before that field is checked.
    for (TField *f : dataSet->Fields()) {
        f->FocusControl();
        if (f->Required() && CampoObrigatorioVazio(f))
            mensagens << MensagemCampoObrigatorio(f);
    }
    return mensagens;
}

} // namespace kv

// A null source leaves the dataset null too, so GerarChave and CamposObrigatoriosVazios then do
// nothing.
ModeloBase::ModeloBase(TDataSource *fonte) : m_fonte(fonte), m_dataSet(fonte ? fonte->DataSet() : nullptr) {}

ModeloBase::~ModeloBase() = default;

void ModeloBase::Iniciar()
{
    // Configurar runs first because NomeEntidade only fills Tabela when Configurar left it empty.
    Configurar();
    m_mensagens = QStringList();
    NomeEntidade(Tabela);
}

void ModeloBase::NovoRegistro(TDataSet *) {}

void ModeloBase::DepoisDeGravar(TDataSet *) {}

void ModeloBase::AntesDeExcluir(TDataSet *) {}

void ModeloBase::AntesDeGravar(TDataSet *) {}

void ModeloBase::Configurar() {}

bool ModeloBase::ValidarObrigatorios()
{
    m_mensagens = kv::CamposObrigatoriosVazios(m_dataSet);
    return m_mensagens.isEmpty();
}

void ModeloBase::GerarChave()
{
    // Only a row being inserted gets a key; an edited row keeps the one it has.
    if (!m_dataSet || m_dataSet->State() != dsInsert)
        return;
    TField *chave = m_dataSet->FieldByName(CampoChave);
    if (chave->AsInteger() == 0)
        chave->SetValue(RetornaValor(QStringLiteral("select nextval ('") + Sequencia + QStringLiteral("')"),
                                     QString()));
}

bool ModeloBase::Gravar()
{
    if (!ValidarObrigatorios())
        return false;
    GerarChave();
    if (!m_fonte)
        return false;
    m_dataSet->Post();
    return true;
}

QStringList ModeloBase::RetirarErros()
{
    return std::exchange(m_mensagens, QStringList());
}

void ModeloBase::AdicionarErro(const QString &mensagem)
{
    m_mensagens << mensagem;
}

void ModeloBase::NomeEntidade(QString &nome) const
{
    if (!nome.isEmpty())
        return;
    int status = 0;
    // typeid of *this gives the dynamic class, so the descendant's name is used; when demangling
    // fails, the raw name stands.
    char *demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    QString classe = status == 0 ? QString::fromLatin1(demangled) : QString::fromLatin1(typeid(*this).name());
    std::free(demangled);
    const qsizetype escopo = classe.lastIndexOf(QLatin1String("::"));
    if (escopo >= 0)
        classe = classe.mid(escopo + 2);
    const qsizetype depois = classe.indexOf(QLatin1String("Modelo"));
    // Everything after the first "Modelo" is kept, so "kv::ModeloCat" becomes "Cat"; a name
    // without "Modelo" is used whole.
    nome = depois < 0 ? classe : classe.mid(depois + 6);
}
