SELECT 'it''s :not' || "Quoted::Name" -- :comment
 FROM DUAL /* :x */ WHERE a = :1 AND b::c = :p_$#