#pragma once
// What the partner registers share of the public lookups: the address of a
// CEP written into one address of a partner dataset, and a company's public
// registration (the CNPJ dialog) copied into the partner row.

class TDataSet;
class TEdit;
class TFormConsultaCNPJReceita2;

namespace kv {

// The columns of one address of a dataset.
struct CamposEndereco {
    const char *cep;
    const char *rua;
    const char *bairro;
    const char *municipio;
};

// While the dataset is being inserted or edited (on an edit only when the
// CEP changed) and the street is still empty: the address of the CEP from
// the XML service, under the wait form. The municipality's descriptions are
// cleared, street and district taken (in capitals when asked), the IBGE
// code becomes the municipality (0 when not a number) and, when found, its
// name and state are shown. A refused CEP shows the lookup's message as a
// warning and changes nothing.
void PreencheEnderecoCEP(TDataSet *dados, const CamposEndereco &campos, TEdit *descricao, TEdit *uf,
                         bool maiusculas);

// The company the dialog shows into the partner row: name, trade name,
// street with number and complement, the phone's first two digits as DDD
// and the rest as number, e-mail, the CEP's digits, district, the
// municipality found by the returned name and state (0 when none, the two
// texts shown in `municipio` and `uf`) and country 1058. The document is the
// caller's.
void ImportaDadosReceita(TDataSet *parceiro, const TFormConsultaCNPJReceita2 &consulta, TEdit *municipio, TEdit *uf);

} // namespace kv
